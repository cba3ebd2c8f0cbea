/*
 * Builds the main window and links it to the shared document in both directions. build_main_window
 * creates the widgets and enters the ones other code needs in state() under fixed names, where
 * handlers look them up later. User input runs from a widget's signal to a command, which changes
 * the document; the document's signals then come back through follow_document and refresh header,
 * track view, Animal ID options and status bar. Those connections are made last, after the widgets
 * are registered. Closing the window is turned into the end of the program by an event filter that
 * is installed separately.
 */
#include "gui/shell/main_window.hpp"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>

#include "gui/analysis/track_image_commands.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/output.hpp"
#include "gui/base/save_image.hpp"
#include "gui/base/shown_texts.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/base/undo_history.hpp"
#include "gui/base/window_icon.hpp"
#include "gui/editing/coordinate_editor.hpp"
#include "gui/shell/info_windows.hpp"
#include "gui/shell/menu.hpp"
#include "gui/shell/video_selection.hpp"

namespace velt::gui {

namespace {

// The main window shows the current video as the document changes, for as
// long as the window lives.
void follow_document(QWidget* window) {
    // The window is the context object of the connections below, so Qt drops them when the window
    // is deleted, although the document may live longer.
    Document* doc = &document();
    QObject::connect(doc, &Document::header_changed, window, [](const QString& header) {
        // Looked up at each signal instead of captured, so a header that arrives while no label is
        // registered is ignored.
        if (QLabel* label = state().labels.value("vars")) label->setText(header);
    });
    QObject::connect(doc, &Document::data_shown, window, [] { show_coords_gradually_mul(); });
    QObject::connect(doc, &Document::data_hidden, window, [] {
        if (QPlainTextEdit* view = track_view()) {
            // Without the blocker, clear() would emit textChanged and run update_gui_file, which
            // would take the empty view for an edit and write it back over the lines it covers.
            const QSignalBlocker quiet(view);
            view->clear();
        }
    });
    QObject::connect(doc, &Document::animals_changed, window, [] { refresh_animal_options(); });
    // The picture is drawn again before the note appears, so the status text describes what is
    // already on the screen.
    QObject::connect(doc, &Document::rewound, window, [](const QString& status) {
        on_draw(true);
        show_status(status);
    });
    QObject::connect(doc, &Document::told, window,
                     [](const QString& status) { show_status(status); });
    QObject::connect(doc, &Document::failed, window,
                     [](const QString& error) { show_error(main_window(), error); });
    QObject::connect(doc, &Document::reshow_requested, window, [] { recover_current_video(); });
}

// Builds a button with a translated caption, while `name` stays the same in each language and is
// the key in state().buttons. The action is wrapped by guard_action and connected with the button
// as context, so it cannot run after the button is gone.
QPushButton* make_button(const QString& english, const QString& name, std::function<void()> action,
                         QWidget* parent) {
    auto* button = new QPushButton(translate(english), parent);
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked, button,
                     guard_action(std::move(action), GuardedBy::Button));
    state().buttons[name] = button;
    return button;
}

// The Arena select: shown only for a video with arenas, whose data files it
// switches between.
void add_arena_select(QWidget* container, QHBoxLayout* layout) {
    auto* label = new QLabel(translate("Arena:"), container);
    label->setObjectName("arena_label");
    auto* select = new QComboBox(container);
    select->setObjectName("arena_select");
    // Both stay hidden until arenas_changed reports a list that is not empty.
    label->setVisible(false);
    select->setVisible(false);
    layout->addWidget(label);
    layout->addWidget(select, 1);
    QObject::connect(select, &QComboBox::currentTextChanged, select, &on_arena_changed);
    QObject::connect(&document(), &Document::arenas_changed, select, [label, select] {
        // Refilling changes the current text several times. With arenas "A" and "B" and "B" in
        // force, an unblocked refill could report "A" to on_arena_changed and switch the document
        // before line order reaches setCurrentText.
        const QSignalBlocker quiet(select);
        select->clear();
        for (const std::string& name : document().arenas())
            select->addItem(QString::fromStdString(name));
        select->setCurrentText(QString::fromStdString(document().arena()));
        const bool any = !document().arenas().empty();
        label->setVisible(any);
        select->setVisible(any);
    });
}

// Builds the Animal ID select with the single option "1" and the Arena select beside it. The real
// options arrive later through set_animal_options, once data text has been read.
QWidget* make_selector(QWidget* parent) {
    auto& st = state();
    auto* container = new QWidget(parent);
    container->setObjectName("selector");
    auto* select = new QComboBox(container);
    select->setObjectName("animal_select");
    select->setPlaceholderText("(Select one)");
    select->addItem("1");
    // No option is current while the handler is being connected, so that the selection at the end
    // of this function counts as a change.
    select->setCurrentIndex(-1);
    QObject::connect(select, &QComboBox::currentTextChanged, select, &on_animal_changed);
    st.animal_select = select;

    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel("Animal ID:", container));
    layout->addWidget(select, 1);
    add_arena_select(container, layout);
    st.containers["selector"] = container;
    // Going from no option to "1" runs on_animal_changed, which gives the document animal ID 1
    // from the start. With no video open the handler stops before it needs the slider, which does
    // not exist yet.
    select->setCurrentIndex(0);
    return container;
}

// Builds the position slider and the field for the number of positions shown at once.
// show_coords_gradually_mul reads both each time it fills the track view.
QWidget* make_slider_row(QWidget* parent) {
    auto& st = state();
    auto* row = new QWidget(parent);
    auto* slider = new QSlider(Qt::Horizontal, row);
    slider->setObjectName("main_slider");
    slider->setSingleStep(1);
    // Position 0 is the only one until data is shown; the maximum then becomes the block size
    // minus one. Range and value are set before the handler is connected, so they trigger no
    // drawing.
    slider->setRange(0, 0);
    slider->setValue(0);
    st.sliders["main_slider"] = slider;
    QObject::connect(slider, &QSlider::valueChanged, slider, &on_slider_changed);

    auto* length = new QLineEdit("200", row);
    length->setObjectName("entry_length");
    length->setFixedSize(50, 25);
    st.entries["entry_length"] = length;

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider, 1);
    auto* padded = new QHBoxLayout;
    padded->setContentsMargins(4, 4, 4, 4);
    padded->addWidget(length);
    layout->addLayout(padded);
    return row;
}

// Stacks the buttons, the selects, the slider row and the header label from top to bottom. The
// stretch at the end takes the spare height, so the rows keep together at the top.
QWidget* make_control_column(QWidget* parent) {
    auto& st = state();
    auto* column = new QWidget(parent);
    column->setObjectName("button_container");
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(make_button(
        "Save", "save", [] { save_edited3(); }, column));
    layout->addWidget(make_button(
        "Load", "load", [] { show_coords_gradually_mul(); }, column));
    layout->addWidget(make_button(
        "Save Image", "save_image", [] { on_save_image(); }, column));
    layout->addWidget(make_selector(column));
    layout->addWidget(make_slider_row(column));
    auto* header = new QLabel(column);
    header->setObjectName("vars");
    header->setTextInteractionFlags(Qt::TextSelectableByMouse);
    st.labels["vars"] = header;
    layout->addWidget(header);
    layout->addStretch(1);
    st.containers["button_container"] = column;
    return column;
}

// Watches a window from outside, so the main window can stay a plain QWidget without a closeEvent
// of its own.
class QuitOnClose : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Queued, so that the window's own close completes first.
        if (event->type() == QEvent::Close) {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        // The base class returns false, so the close event still reaches the window and is handled
        // there as usual.
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// The menu bar, canvas, track view and splitters are created without a parent and get one when
// they are put into a splitter or the window's layout. From then on, deleting the window deletes
// them too.
QWidget* build_main_window() {
    auto& st = state();
    auto* window = new QWidget;
    window->setObjectName("main");
    window->setWindowTitle("VELT");
    st.windows["main"] = window;

    QMenuBar* bar = load_menu();

    // A transparent picture of 200 by 100 pixels gives the canvas something to hold before a video
    // is opened; the canvas itself starts hidden.
    QImage blank(200, 100, QImage::Format_RGBA8888);
    blank.fill(Qt::transparent);
    auto* display = new ImageCanvas(blank, ImageCanvas::Fill::Contain);
    display->setObjectName("display");
    display->hide();
    st.canvas_images["display"] = display;

    // Within this function the local name hides the function track_view() that other code uses to
    // find this widget.
    auto* track_view = new QPlainTextEdit;
    track_view->setObjectName("text");
    track_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    st.entries["text"] = track_view;
    // textChanged fires for typing and also for text set by code. Code that fills the view must
    // therefore either block signals or set the document's covered range first.
    QObject::connect(track_view, &QPlainTextEdit::textChanged, track_view, &update_gui_file);

    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(make_control_column(right));
    right->addWidget(track_view);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(display);
    split->addWidget(right);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(bar);
    // The bar came from load_menu without a parent; as a child of the window it is deleted
    // together with it.
    bar->setParent(window);
    layout->addWidget(split, 1);
    auto* status = new QStatusBar(window);
    status->setObjectName("status_bar");
    status->setSizeGripEnabled(false);
    layout->addWidget(status);
    window->resize(600, 400);
    note_pressed_buttons();
    translate_shown_widgets();
    translate_toolkit_texts();

    auto* picture_shortcut = new QShortcut(QKeySequence("Ctrl+N"), window);
    QObject::connect(picture_shortcut, &QShortcut::activated, window, [] { on_picture(); });
    // In the track view the keys undo typing instead: the view takes them first.
    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), window);
    // The step is undone on the document, and the widgets follow through the signals connected in
    // follow_document.
    QObject::connect(undo, &QShortcut::activated, window,
                     guard_action([] { document().undo(); }, GuardedBy::Menu));
    auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), window);
    QObject::connect(redo, &QShortcut::activated, window,
                     guard_action([] { document().redo(); }, GuardedBy::Menu));
    // Connected at the end, so document changes during the build, such as the animal ID set by
    // make_selector, do not reach these handlers.
    follow_document(window);
    return window;
}

void show_status(const QString& text) {
    QWidget* window = state().windows.value("main");
    if (!window) return;
    if (auto* status = window->findChild<QStatusBar*>("status_bar")) {
        // The note disappears after 6000 ms, that is six seconds, unless a newer one replaces it
        // sooner.
        constexpr int shown_milliseconds = 6000;
        status->showMessage(text, shown_milliseconds);
    }
}

void end_program_when_closed(QWidget* main_window) {
    // The filter is a child of the window it watches, so it lives as long as the window and needs
    // no other owner.
    main_window->installEventFilter(new QuitOnClose(main_window));
}

void load_main_icon(QWidget* main_window) {
    const MainIcon shown = main_icon("sd-zivo256.png");
    handle_error(shown.problem);
    // The icon is set whether or not a problem was reported. The application icon serves windows
    // that have none of their own.
    main_window->setWindowIcon(shown.icon);
    QApplication::setWindowIcon(shown.icon);
}

}  // namespace velt::gui
