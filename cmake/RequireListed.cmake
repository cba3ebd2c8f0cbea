# Fails the configuration when a .cpp file under `folder` is missing from the
# given lists: sources are listed by hand, and a forgotten one (a test above
# all, which nothing else would miss) must not drop out of the build unnoticed.
function(velt_require_listed folder)
  file(GLOB_RECURSE unlisted RELATIVE ${folder} ${folder}/*.cpp)
  if(ARGN)
    list(REMOVE_ITEM unlisted ${ARGN})
  endif()
  if(unlisted)
    list(JOIN unlisted "\n  " names)
    message(FATAL_ERROR "Add these files to ${folder}/CMakeLists.txt:\n  ${names}")
  endif()
endfunction()
