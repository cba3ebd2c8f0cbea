/*
 * Opens two read-only windows, the help page and the built-in picture, both wrapped by one helper
 * in a scroll area. The content widget is made first without a parent, handed to the helper, and
 * the finished window is then sized and shown. Each call makes a new window that deletes itself on
 * closing.
 */
#include "gui/shell/info_windows.hpp"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "gui/base/image_canvas.hpp"
#include "gui/base/resources.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/base/window_icon.hpp"

namespace velt::gui {

namespace {

// Takes ownership of `content` through the scroll area. The window has no parent and is freed when
// closed, so a returned pointer must not be used after that.
QWidget* scrolled_window(const QString& title, QWidget* content) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    set_builtin_icon(window);
    auto* scroll = new QScrollArea(window);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return window;
}

}  // namespace

QWidget* on_docs() {
    auto* page = new QLabel;
    page->setObjectName("help_page");
    page->setTextFormat(Qt::MarkdownText);
    // The page in the interface language: Russian, or English when that is chosen.
    const bool english = state().lang_index == 0;
    page->setText(QString::fromUtf8(resource_bytes(english ? ":/help_en.md" : ":/help.md")));
    page->setWordWrap(true);
    page->setTextInteractionFlags(Qt::TextSelectableByMouse);
    page->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* window = scrolled_window(translate("VELT Documentation"), page);
    // The helper returns only the window, so its scroll area is looked up among the children.
    // Resizable content makes the label follow the viewport's width and wrap there, which leaves
    // no need for a horizontal bar.
    auto* scroll = window->findChild<QScrollArea*>();
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window->resize(400, 300);
    window->show();
    return window;
}

QWidget* on_picture() {
    QImage picture(":/picture.png");
    auto* canvas = new ImageCanvas(picture, ImageCanvas::Fill::Original);
    canvas->setObjectName("picture");
    // The scroll area keeps the content's own size, so the fixed size is what makes the picture
    // scroll instead of shrink.
    canvas->setFixedSize(picture.size());
    auto* window = scrolled_window(translate("VELT Picture"), canvas);
    // A 1200 by 900 picture opens in a 400 by 300 window.
    window->resize(picture.width() / 3, picture.height() / 3);
    window->show();
    return window;
}

}  // namespace velt::gui
