/*
 * Turns the English texts of widgets into the chosen language at the moment they appear. A filter
 * on the application catches Show events and rewrites the widget's text through translate_shown,
 * which looks for an exact table row first and then for a row whose placeholders fit. Both read
 * the language map and index in state(), where index 0 means English and skips the work. Qt's own
 * texts go another way, through a QTranslator that is swapped when the language changes.
 */
#include "gui/base/shown_texts.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"

namespace velt::gui {

namespace {

// The groups follow the English word order, which need not be the numeric one: "%2 of %1" gives
// the order {2, 1}, so group 1 holds the part for %2.
struct MessageRow {
    QRegularExpression english;  // the English text, its placeholders as groups
    QString shown;               // the translation, with the same placeholders
    std::vector<int> order;      // the placeholder number of each group
};

// One digit is taken, so "%12" reads as %1 followed by a literal 2.
const QRegularExpression placeholder(R"(%(\d))");

// The text between placeholders is escaped, so dots or brackets in a message match themselves. The
// groups are lazy, but the anchors make the match cover the whole text: "Frame %1 of %2" on "Frame
// 3 of 9" captures 3 and 9.
MessageRow message_row(const QString& english, const QString& shown) {
    MessageRow row;
    QString pattern = "^";
    qsizetype done = 0;
    for (auto it = placeholder.globalMatch(english); it.hasNext();) {
        const auto match = it.next();
        pattern += QRegularExpression::escape(english.mid(done, match.capturedStart() - done));
        pattern += "(.*?)";
        row.order.push_back(match.captured(1).toInt());
        done = match.capturedEnd();
    }
    pattern += QRegularExpression::escape(english.mid(done)) + "$";
    row.english = QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
    row.shown = shown;
    return row;
}

// The rows with placeholders, built again when the language map changes.
const std::vector<MessageRow>& message_rows() {
    static std::vector<MessageRow> rows;
    // No real index or size is -1, so the first call builds the rows.
    static int built_for_index = -1;
    static qsizetype built_for_size = -1;
    const AppState& st = state();
    if (built_for_index != st.lang_index || built_for_size != st.lang_data.size()) {
        rows.clear();
        for (auto it = st.lang_data.cbegin(); it != st.lang_data.cend(); ++it) {
            if (it.key().contains(placeholder) && it.key() != it.value()) {
                rows.push_back(message_row(it.key(), it.value()));
            }
        }
        // The longest English text first: it is the most specific.
        std::stable_sort(rows.begin(), rows.end(), [](const MessageRow& a, const MessageRow& b) {
            // Rows of equal pattern length keep the map's key order, which makes the choice
            // between them repeatable.
            return a.english.pattern().size() > b.english.pattern().size();
        });
        built_for_index = st.lang_index;
        built_for_size = st.lang_data.size();
    }
    return rows;
}

bool english_chosen() { return state().lang_index == 0; }

class ShownWidgets : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !english_chosen()) {
            if (auto* widget = qobject_cast<QWidget*>(watched)) translate_widget(widget);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void translate_widget(QWidget* widget) {
        // Tested apart from the chain below, because a top-level widget can also be a label or a
        // group box and then needs both texts translated.
        if (widget->isWindow()) {
            widget->setWindowTitle(translate_shown(widget->windowTitle()));
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->textFormat() != Qt::MarkdownText) {
                label->setText(translate_shown(label->text()));
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(translate_shown(button->text()));
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            box->setTitle(translate_shown(box->title()));
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            line->setPlaceholderText(translate_shown(line->placeholderText()));
        } else if (auto* select = qobject_cast<QComboBox*>(widget)) {
            select->setPlaceholderText(translate_shown(select->placeholderText()));
        }
    }
};

}  // namespace

QString translate_shown(const QString& text) {
    if (text.isEmpty() || english_chosen()) return text;
    if (const auto row = state().lang_data.constFind(text); row != state().lang_data.cend()) {
        return row.value();
    }
    // With "Frame %1 of %2" shown as "%2: %1", the text "Frame 3 of 9" becomes "9: %1" and then
    // "9: 3", when the table has no rows for the parts.
    for (const MessageRow& row : message_rows()) {
        const QRegularExpressionMatch match = row.english.match(text);
        if (!match.hasMatch()) continue;
        QString shown = row.shown;
        // Placeholders are filled from the highest number down, so that %1
        // never eats the start of %10.
        for (size_t i = row.order.size(); i-- > 0;) {
            const QString part = match.captured(static_cast<int>(i) + 1);
            // The first percent sign is literal and arg fills the %1 after it, so number 2 gives
            // "%2".
            shown.replace(QString("%%1").arg(row.order[i]), translate(part));
        }
        return shown;
    }
    return text;
}

// Needs the QApplication to exist, since it becomes the filter's parent. Later calls do nothing,
// so a widget is not translated twice for one event.
void translate_shown_widgets() {
    static ShownWidgets* filter = nullptr;
    if (filter) return;
    filter = new ShownWidgets(qApp);
    qApp->installEventFilter(filter);
}

void translate_toolkit_texts() {
    static QTranslator* toolkit = nullptr;
    if (toolkit) {
        QCoreApplication::removeTranslator(toolkit);
        delete toolkit;
        toolkit = nullptr;
    }
    if (english_chosen()) return;
    // The table's only language besides English is Russian.
    auto* loaded = new QTranslator(qApp);
    // The static pointer is set after a successful load, so a failed one leaves it null and the
    // next call has nothing to remove.
    if (!loaded->load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return;
    }
    QCoreApplication::installTranslator(loaded);
    toolkit = loaded;
}

}  // namespace velt::gui
