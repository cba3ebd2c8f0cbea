# Compile settings shared by every target of the project.
if(VELT_SANITIZE AND VELT_TSAN)
  # ThreadSanitizer cannot share a process with AddressSanitizer.
  message(FATAL_ERROR "VELT_SANITIZE and VELT_TSAN cannot be on together")
endif()

add_library(velt_common_config INTERFACE)
target_compile_features(velt_common_config INTERFACE cxx_std_20)
target_compile_options(velt_common_config INTERFACE -Wall -Wextra)
target_compile_definitions(velt_common_config INTERFACE _GLIBCXX_ASSERTIONS)
if(VELT_WERROR)
  target_compile_options(velt_common_config INTERFACE -Werror)
endif()
if(VELT_SANITIZE)
  target_compile_options(velt_common_config INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(velt_common_config INTERFACE -fsanitize=address,undefined)
endif()
if(VELT_TSAN)
  target_compile_options(velt_common_config INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(velt_common_config INTERFACE -fsanitize=thread)
endif()
