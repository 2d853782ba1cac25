// Controls: the widget behind each kind, its properties and methods.

#include "core/qtext.h"
#include "forms/ownerbutton.h"
#include "forms/pageview.h"
#include "forms/recordsource.h"
#include "forms/registry.h"
#include "forms/rtftext.h"

#include <algorithm>
#include <cstdlib>
#include <QAbstractItemView>
#include <QApplication>
#include <QAudioOutput>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace kv::forms {

namespace {

// Runs a control's handler found by name at the time of the event, so that a handler that releases its
// own control or window leaves nothing dangling.
void fireByName(const std::string& window, const std::string& control, Event e) {
    // The control is looked up afresh for every event, so a control or window released since the
    // widget was wired just makes the event do nothing.
    if (ControlRec* c = findControl(window, control)) {
        c->fire(e);
    }
}

// Label and image: click and mouse-down.
class ClickLabel : public QLabel {
public:
    // Keeps names rather than pointers so that events always go through fireByName's lookup.
    ClickLabel(QWidget* parent, std::string window, std::string control)
        : QLabel(parent), window_(std::move(window)), control_(std::move(control)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            fireByName(window_, control_, Event::MouseDown);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Click only when the left button is released inside the label, so pressing and dragging
        // off it cancels the click while MouseDown has already fired.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            fireByName(window_, control_, Event::Click);
        }
    }

private:
    std::string window_, control_;
};

// A combo box whose open list is wide enough for its longest item, however narrow the closed box is; the list
// stays on the screen. A closed box too narrow for its item shows the whole item as its tooltip (unless the
// control has a tooltip of its own).
class ListCombo : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Whether the current item is wider than the text field of the closed box.
    bool currentTextCut() const {
        // The style's edit-field rectangle leaves out the arrow and frame, so the comparison uses
        // the width the text really gets.
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        return fontMetrics().horizontalAdvance(currentText()) > field.width();
    }

    void showPopup() override {
        // The base popup is shown first so that the list window exists and has its geometry before
        // it is measured.
        QComboBox::showPopup();
        QWidget* popup = view()->window();
        // When the item view sits in the combo's own window there is no separate popup window to
        // widen.
        if (popup == window()) {
            return;
        }
        // The widest item as the list's items ask for it, and around it what the open list has besides its
        // items: its frame, the margins of the popup and, when not every item shows at once, the scroll bar.
        if (popup->layout() != nullptr) {
            // Activating the layout settles the viewport width, which the chrome width below is
            // taken from.
            popup->layout()->activate();
        }
        QAbstractItemView* v = view();
        // Widest item plus the chrome around the viewport: an item needing 300 px in a popup 200
        // px wide with a 180 px viewport gives 320.
        const int needed = v->sizeHintForColumn(0) + popup->width() - v->viewport()->width();
        // The list is only widened, never made narrower than Qt made it.
        if (needed > popup->width()) {
            QRect r = popup->geometry();
            r.setWidth(needed);
            if (const QScreen* s = screen()) {
                const QRect avail = s->availableGeometry();
                // The right edge is pulled back to the screen first and the left edge clamped
                // second, so a list wider than the screen keeps its left edge visible.
                if (r.right() > avail.right()) {
                    r.moveRight(avail.right());
                }
                r.moveLeft(std::max(r.left(), avail.left()));
            }
            popup->setGeometry(r);
        }
    }

protected:
    bool event(QEvent* e) override {
        // A tooltip set on the control takes precedence; returning true consumes the event so Qt
        // shows no tooltip of its own.
        if (e->type() == QEvent::ToolTip && toolTip().isEmpty() && currentTextCut()) {
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), currentText().trimmed(), this);
            return true;
        }
        return QComboBox::event(e);
    }
};

// A hot key: takes its key combination from every widget of its window while that window is active,
// so that even a text box does not see it, and runs the action (nothing for an empty action).
class HotKeyFilter : public QObject {
public:
    // Parented to the window, so the filter is destroyed with it and leaves the application's
    // filter list.
    HotKeyFilter(QWidget* window, int combo, std::string wn, std::string cn)
        : QObject(window), window_(window), combo_(combo), wn_(std::move(wn)), cn_(std::move(cn)) {}
    // Switched by the control's ENABLED property; while false every event passes through
    // untouched.
    bool enabled = true;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        // ShortcutOverride is claimed as well, so a focused widget's own shortcut handling cannot
        // take the combination before the KeyPress arrives.
        if (!enabled || (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)) {
            return false;
        }
        auto* w = qobject_cast<QWidget*>(obj);
        // The filter sees every object of the application; only widgets of its own top-level
        // window are considered.
        if (!w || w->window() != window_) {
            return false;
        }
        auto* k = static_cast<QKeyEvent*>(e);
        // Only Alt, Ctrl and Shift count; keypad and Meta flags are dropped. key | mods then
        // matches the combination buildControl made, e.g. Qt::Key_S | Qt::CTRL for Ctrl+S.
        const int mods = static_cast<int>(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier));
        // The Enter key of the keypad is the Enter key, as the Windows key code has it.
        const int key = k->key() == Qt::Key_Enter ? static_cast<int>(Qt::Key_Return) : k->key();
        if ((key | mods) != combo_) {
            return false;
        }
        e->accept();
        if (e->type() == QEvent::KeyPress) {
            // Copies of the names are taken because the handler may destroy this filter together
            // with its window, after which its members must not be read.
            const std::string wn = wn_, cn = cn_;
            fireByName(wn, cn, Event::Key);
        }
        // Both event types are consumed, so the widget under focus never receives the combination.
        return true;
    }

private:
    QWidget* window_;
    int combo_;
    std::string wn_, cn_;
};

// Focus events of any widget.
class FocusWatch : public QObject {
public:
    FocusWatch(QObject* parent, std::string window, std::string control)
        : QObject(parent), window_(std::move(window)), control_(std::move(control)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) {
            fireByName(window_, control_, Event::GotFocus);
        } else if (e->type() == QEvent::FocusOut) {
            fireByName(window_, control_, Event::LostFocus);
        }
        // Focus events are only observed; the widget still handles them.
        return false;
    }

private:
    std::string window_, control_;
};

// The Enter key on a grid or table browse: its own event, since the list itself does nothing with it.
class EnterKeyWatch : public QObject {
public:
    EnterKeyWatch(QObject* parent, std::string window, std::string control)
        : QObject(parent), window_(std::move(window)), control_(std::move(control)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) {
            return false;
        }
        fireByName(window_, control_, Event::Enter);
        // Consumed so the table's own key handling does not also act on Enter.
        return true;
    }

private:
    std::string window_, control_;
};

// A caption for Qt: CR LF and lone CR become line feeds.
QString captionText(const std::string& cp1251) {
    QString t = core::toQString(cp1251);
    // CR LF is replaced before lone CR, otherwise "a\r\nb" would become two line breaks;
    // "a\r\nb\rc" gives "a\nb\nc".
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

Qt::Alignment qalign(Align a, bool vcenter) {
    Qt::Alignment h = a == Align::Center ? Qt::AlignHCenter : a == Align::Right ? Qt::AlignRight : Qt::AlignLeft;
    // Without vcenter the text is aligned to the top.
    return h | (vcenter ? Qt::AlignVCenter : Qt::AlignTop);
}

// A colour that is absent leaves its palette roles as they were. fill only ever turns background
// filling on, and only when a back colour is given.
void setColors(QWidget* w, std::optional<core::Rgb> fore, std::optional<core::Rgb> back, bool fill) {
    QPalette p = w->palette();
    if (fore) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            p.setColor(role, qcolor(*fore));
        }
    }
    if (back) {
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            p.setColor(role, qcolor(*back));
        }
    }
    w->setPalette(p);
    if (back && fill) {
        w->setAutoFillBackground(true);
    }
}

// Virtual-key codes of Windows to Qt keys, for the keys hot keys are bound to.
int qtKey(int vk) {
    // Windows digit and letter key codes equal the Qt key codes for the same keys.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
        return vk;
    }
    // Codes 112 to 135 are F1 to F24, mapped in order: 115 gives F4.
    if (vk >= 112 && vk <= 135) {
        return Qt::Key_F1 + (vk - 112);
    }
    switch (vk) {
    case 8:
        return Qt::Key_Backspace;
    case 9:
        return Qt::Key_Tab;
    case 13:
        return Qt::Key_Return;
    case 27:
        return Qt::Key_Escape;
    case 32:
        return Qt::Key_Space;
    case 33:
        return Qt::Key_PageUp;
    case 34:
        return Qt::Key_PageDown;
    case 35:
        return Qt::Key_End;
    case 36:
        return Qt::Key_Home;
    case 37:
        return Qt::Key_Left;
    case 38:
        return Qt::Key_Up;
    case 39:
        return Qt::Key_Right;
    case 40:
        return Qt::Key_Down;
    case 45:
        return Qt::Key_Insert;
    case 46:
        return Qt::Key_Delete;
    default:
        // 0 marks an unsupported key; buildControl refuses such a hot key.
        return 0;
    }
}

// The Qt input mask of a string mask: "9" a digit, "X" any character, "A" a letter; others literal.
QString stringMask(const std::string& mask) {
    // Each mapped letter becomes its lower-case Qt form, which permits but does not require the
    // character: "999-AA" gives "000-aa". Characters with a meaning in Qt masks are escaped so
    // they stay literal, e.g. "#" gives "\#".
    QString out;
    for (char ch : mask) {
        switch (ch) {
        case '9':
            out += '0';
            break;
        case 'X':
            out += 'x';
            break;
        case 'A':
            out += 'a';
            break;
        case '>':
        case '<':
        case '!':
        case '0':
        case 'a':
        case 'x':
        case 'N':
        case 'n':
        case 'H':
        case 'h':
        case 'B':
        case 'b':
        case 'D':
        case 'd':
        case '#':
        case '\\':
        case ';':
        case '[':
        case ']':
        case '{':
        case '}':
            out += '\\';
            out += QChar::fromLatin1(ch);
            break;
        default:
            out += QChar::fromLatin1(ch);
        }
    }
    return out;
}

// A number mask such as "999.99": places before and after the point.
QRegularExpression numberPattern(const std::string& mask) {
    const auto dot = mask.find('.');
    // Only '9's are counted, before and after the first point. "999.99" gives whole 3, frac 2, so
    // the pattern is ^(-\d{0,2}|\d{0,3})([.,]\d{0,2})?$ and accepts "-12,5" or "123.45".
    const int whole =
        static_cast<int>(std::count(mask.begin(), dot == std::string::npos ? mask.end() : mask.begin() + dot, '9'));
    const int frac = dot == std::string::npos ? 0 : static_cast<int>(std::count(mask.begin() + dot, mask.end(), '9'));
    // A "9" takes a digit, the first one also a minus sign: a sign uses up one integer place.
    QString re = QString("^(-\\d{0,%1}|\\d{0,%2})").arg(std::max(whole - 1, 0)).arg(std::max(whole, 1));
    if (frac > 0) {
        re += QString("([.,]\\d{0,%1})?").arg(frac);
    }
    return QRegularExpression(re + "$");
}

void setPicture(ControlRec& c, const std::string& name) {
    // The name is stored before loading, so PICTURE reads it back even when the file cannot be
    // loaded. Kinds other than buttons, labels and text buttons only store it.
    c.def.pictureName = name;
    const QPixmap pm(core::pathToQString(picturePath(name)));
    if (auto* b = dynamic_cast<OwnerButton*>(c.widget.data())) {
        b->setPicture(pm);
    } else if (auto* l = dynamic_cast<QLabel*>(c.widget.data())) {
        l->setPixmap(pm);
    } else if (c.def.kind == Kind::TextButton && c.widget) {
        if (auto* t = c.widget->findChild<QToolButton*>()) {
            t->setIcon(QIcon(pm));
        }
    }
}

void setGridCell(QTableWidgetItem* it, const GridColumn* gc, const std::string& text) {
    // In a picture column the text is read with atoi: "2" shows the third picture, a text that is
    // no number counts as 0, and a number out of range shows no picture.
    if (gc && !gc->pictures.empty()) {
        const int n = std::atoi(text.c_str());
        const bool known = n >= 0 && n < static_cast<int>(gc->pictures.size());
        it->setData(Qt::DecorationRole,
                    known ? QPixmap(core::toQString(picturePath(gc->pictures[static_cast<std::size_t>(n)])))
                          : QPixmap());
        // The number is kept in UserRole + 1 and the text cleared, so only the picture shows while
        // getCell can still return the number.
        it->setData(Qt::UserRole + 1, core::toQString(text));
        it->setText(QString());
        return;
    }
    it->setText(core::toQString(text));
}

QTableWidget* table(ControlRec& c) {
    return dynamic_cast<QTableWidget*>(c.widget.data());
}

// key is what the colour callbacks receive: the 1-based row number for a grid, the record number
// for a browse. Cells without an item are skipped.
void paintGridRow(ControlRec& c, QTableWidget* t, int row, int key) {
    for (int col = 0; col < t->columnCount(); ++col) {
        QTableWidgetItem* it = t->item(row, col);
        if (!it) {
            continue;
        }
        if (c.def.rowFontColor) {
            it->setForeground(qcolor(c.def.rowFontColor(key)));
        }
        if (c.def.rowBackColor) {
            it->setBackground(qcolor(c.def.rowBackColor(key)));
        }
    }
}

// A grid cell: text, or in a picture column the picture of the number the text gives.
QTableWidgetItem* gridItem(const ControlRec& c, int col, const std::string& text) {
    auto* it = new QTableWidgetItem;
    // Columns beyond the defined ones get neither alignment nor pictures.
    const GridColumn* gc = col < static_cast<int>(c.def.gridColumns.size()) ? &c.def.gridColumns[col] : nullptr;
    if (gc) {
        it->setTextAlignment(qalign(gc->align, true));
    }
    setGridCell(it, gc, text);
    return it;
}

void fillGrid(ControlRec& c, const std::vector<Value::Strings>& rows) {
    QTableWidget* t = table(c);
    // Signals are blocked so filling does not fire Change for each new current cell.
    const QSignalBlocker block(t);
    t->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int col = 0; col < t->columnCount(); ++col) {
            // A short row leaves its remaining cells empty; values beyond the column count are
            // dropped.
            t->setItem(r, col, gridItem(c, col, col < static_cast<int>(rows[r].size()) ? rows[r][col] : std::string()));
        }
        paintGridRow(c, t, r, r + 1);
    }
}

} // namespace

// Each visible record becomes one row whose items carry the record number in Qt::UserRole;
// repaintBrowseRecord, VALUE and the selection handler all find records through it.
void refillBrowse(ControlRec& c) {
    QTableWidget* t = table(c);
    RecordSource* src = c.def.source.get();
    if (!t || !src) {
        return;
    }
    const QSignalBlocker block(t);
    // Rows are rebuilt from scratch, with signals blocked, so the rebuild fires no Change.
    t->setRowCount(0);
    int current = -1;
    for (const int rec : src->visibleRecords()) {
        const int r = t->rowCount();
        t->insertRow(r);
        for (int col = 0; col < static_cast<int>(c.def.browseColumns.size()); ++col) {
            const BrowseColumn& bc = c.def.browseColumns[col];
            auto* it = new QTableWidgetItem(bc.text ? core::toQString(bc.text(rec)) : QString());
            it->setData(Qt::UserRole, rec);
            it->setTextAlignment(qalign(bc.align, true));
            t->setItem(r, col, it);
        }
        paintGridRow(c, t, r, rec);
        if (rec == src->currentRecord()) {
            current = r;
        }
    }
    // When the current record is not among the visible ones no row is selected.
    if (current >= 0) {
        t->selectRow(current);
    }
}

// Only the first row showing recno is updated, texts and colours; a record that is not shown is
// left alone.
void repaintBrowseRecord(ControlRec& c, int recno) {
    QTableWidget* t = table(c);
    if (!t || c.def.kind != Kind::Browse) {
        return;
    }
    for (int r = 0; r < t->rowCount(); ++r) {
        if (!t->item(r, 0) || t->item(r, 0)->data(Qt::UserRole).toInt() != recno) {
            continue;
        }
        for (int col = 0; col < static_cast<int>(c.def.browseColumns.size()); ++col) {
            const BrowseColumn& bc = c.def.browseColumns[col];
            if (QTableWidgetItem* it = t->item(r, col); it && bc.text) {
                it->setText(core::toQString(bc.text(recno)));
            }
        }
        paintGridRow(c, t, r, recno);
        return;
    }
}

// Creates the widget for the control's kind and wires its Qt signals to fireByName with the names
// captured by value. Timer, hot key, media player and status bar return early, skipping the common
// geometry, font, tooltip and value steps at the end. False only for an unknown component or an
// unsupported hot key, with the error reported.
bool buildControl(WindowRec& win, ControlRec& c) {
    QWidget* parent = win.content;
    const ControlDef& d = c.def;
    const std::string wn = win.name, cn = c.name;
    QWidget* w = nullptr;
    switch (d.kind) {
    case Kind::Label:
    case Kind::Image: {
        auto* l = new ClickLabel(parent, wn, cn);
        if (d.kind == Kind::Label) {
            l->setTextFormat(Qt::PlainText);
            l->setWordWrap(!d.isAutoSize); // a label breaks long text at word boundaries, as a static text does
            l->setText(captionText(d.captionText));
            l->setAlignment(qalign(d.alignment, d.vCenter));
            l->setFrameShape(d.hasBorder ? QFrame::Box : QFrame::NoFrame);
            // A transparent label passes no back colour, so the parent shows through.
            setColors(l, d.fontColor, d.isTransparent ? std::nullopt : d.backColor, true);
        } else {
            l->setScaledContents(d.isStretch);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        w = l;
        break;
    }
    case Kind::Button: {
        auto* b = new OwnerButton(parent);
        b->setText(captionText(d.captionText));
        // Without colours of its own the button keeps its palette's button colour; the hot colour
        // falls back to the normal one, so hovering then changes nothing. The font colours fall
        // back to black.
        c.normalBack = d.backColor.value_or(rgbOf(b->palette().color(QPalette::Button)));
        c.hotBack = d.hotColor.value_or(c.normalBack);
        b->setColors(qcolor(c.normalBack), qcolor(c.hotBack), qcolor(d.fontColor.value_or(core::Rgb{0, 0, 0})),
                     qcolor(d.hotFontColor.value_or(d.fontColor.value_or(core::Rgb{0, 0, 0}))));
        b->setFlat(d.isFlat);
        QObject::connect(b, &QPushButton::clicked, [wn, cn] { fireByName(wn, cn, Event::Action); });
        w = b;
        break;
    }
    case Kind::TextBox:
    case Kind::Masked: {
        auto* e = new QLineEdit(parent);
        if (d.kind == Kind::Masked) {
            if (d.maskType == MaskType::Date) {
                // Blanks of the date mask show as '_'; an unfilled date reads back as ".." (see
                // VALUE below).
                e->setInputMask("00.00.0000;_");
            } else if (d.maskType == MaskType::Number) {
                // The validator is parented to the edit and destroyed with it.
                e->setValidator(new QRegularExpressionValidator(numberPattern(d.maskText), e));
                e->setAlignment(Qt::AlignRight);
            } else if (!d.maskText.empty()) {
                e->setInputMask(stringMask(d.maskText));
            }
        }
        // A maxLen of 0 or less keeps Qt's default length.
        if (d.maxLen > 0) {
            e->setMaxLength(d.maxLen);
        }
        e->setReadOnly(d.isReadOnly);
        if (d.isUpper) {
            // textEdited fires only for the user's edits, so the setText below does not trigger it
            // again; the cursor is put back because setText moves it to the end.
            QObject::connect(e, &QLineEdit::textEdited, [e](const QString& t) {
                const QString u = t.toUpper();
                if (u != t) {
                    const int pos = e->cursorPosition();
                    e->setText(u);
                    e->setCursorPosition(pos);
                }
            });
        }
        setColors(e, d.fontColor, d.backColor, false);
        // textChanged also fires when VALUE is set from code, so assigning a value raises Change
        // too.
        QObject::connect(e, &QLineEdit::textChanged, [wn, cn] { fireByName(wn, cn, Event::Change); });
        QObject::connect(e, &QLineEdit::returnPressed, [wn, cn] { fireByName(wn, cn, Event::Enter); });
        w = e;
        break;
    }
    case Kind::TextButton: {
        // The container is the control's widget; VALUE and the text getters reach the line edit
        // inside it through findChild.
        auto* box = new QWidget(parent);
        auto* lay = new QHBoxLayout(box);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        auto* e = new QLineEdit(box);
        e->setReadOnly(d.isReadOnly);
        auto* t = new QToolButton(box);
        // The icon is set here, which is why the common step at the end skips setPicture for this
        // kind; with no picture name the button shows "...".
        t->setIcon(QIcon(QPixmap(core::pathToQString(picturePath(d.pictureName)))));
        if (d.pictureName.empty()) {
            t->setText("...");
        }
        lay->addWidget(e, 1);
        lay->addWidget(t);
        QObject::connect(t, &QToolButton::clicked, [wn, cn] { fireByName(wn, cn, Event::Action); });
        QObject::connect(e, &QLineEdit::textChanged, [wn, cn] { fireByName(wn, cn, Event::Change); });
        w = box;
        break;
    }
    case Kind::CheckBox: {
        auto* b = new QCheckBox(core::toQString(d.captionText), parent);
        setColors(b, d.fontColor, d.backColor, true);
        QObject::connect(b, &QCheckBox::toggled, [wn, cn] { fireByName(wn, cn, Event::Change); });
        w = b;
        break;
    }
    case Kind::ComboBox: {
        auto* b = new ListCombo(parent);
        for (const auto& s : d.itemList) {
            b->addItem(core::toQString(s));
        }
        // No item is current at first, so VALUE reads 0.
        b->setCurrentIndex(-1);
        setColors(b, d.fontColor, d.backColor, false);
        QObject::connect(b, &QComboBox::currentIndexChanged, [wn, cn] { fireByName(wn, cn, Event::Change); });
        w = b;
        break;
    }
    case Kind::RadioGroup: {
        auto* box = new QWidget(parent);
        QBoxLayout* lay = d.isHorizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                         : static_cast<QBoxLayout*>(new QVBoxLayout(box));
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(d.spacing);
        auto* group = new QButtonGroup(box);
        // Button ids start at 1 so VALUE is 1-based and 0 can mean that none is checked.
        int id = 1;
        for (const auto& s : d.itemList) {
            auto* r = new QRadioButton(core::toQString(s), box);
            setColors(r, d.fontColor, std::nullopt, false);
            group->addButton(r, id++);
            lay->addWidget(r);
        }
        lay->addStretch();
        // idToggled fires for the button switched off and the one switched on; reacting only to on
        // gives one Change per choice.
        QObject::connect(group, &QButtonGroup::idToggled, [wn, cn](int, bool on) {
            if (on) {
                fireByName(wn, cn, Event::Change);
            }
        });
        w = box;
        break;
    }
    case Kind::Spinner: {
        auto* s = new QDoubleSpinBox(parent);
        // A whole-number increment shows no decimals; 0.5 shows two.
        s->setDecimals(d.increment == static_cast<int>(d.increment) ? 0 : 2);
        s->setRange(d.minimum, d.maximum);
        s->setSingleStep(d.increment);
        QObject::connect(s, &QDoubleSpinBox::valueChanged, [wn, cn] { fireByName(wn, cn, Event::Change); });
        w = s;
        break;
    }
    case Kind::Grid:
    case Kind::Browse: {
        auto* t = new QTableWidget(parent);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->verticalHeader()->hide();
        t->horizontalHeader()->setVisible(!d.headerHidden);
        const bool isGrid = d.kind == Kind::Grid;
        const int cols = isGrid ? static_cast<int>(d.gridColumns.size()) : static_cast<int>(d.browseColumns.size());
        t->setColumnCount(cols);
        for (int i = 0; i < cols; ++i) {
            const std::string& h = isGrid ? d.gridColumns[i].header : d.browseColumns[i].header;
            const Dim wd = isGrid ? d.gridColumns[i].width : d.browseColumns[i].width;
            t->setHorizontalHeaderItem(i, new QTableWidgetItem(core::toQString(h)));
            t->setColumnWidth(i, scaleX(wd, c.scaled));
        }
        setColors(t, d.fontColor, d.backColor, false);
        // The widget is stored before filling because fillGrid and refillBrowse find the table
        // through c.widget.
        c.widget = t;
        if (isGrid) {
            fillGrid(c, d.gridRows);
            // Only a change of row raises Change; moving between columns of one row does not.
            QObject::connect(t, &QTableWidget::currentCellChanged, [wn, cn](int row, int, int prev, int) {
                if (row != prev) {
                    fireByName(wn, cn, Event::Change);
                }
            });
        } else {
            refillBrowse(c);
            // The table pointer is captured because the table owns the connection, so the lambda
            // runs only while the table exists; the control itself is looked up by name.
            QObject::connect(t, &QTableWidget::currentCellChanged, [wn, cn, t](int row, int, int prev, int) {
                ControlRec* cr = findControl(wn, cn);
                if (!cr || row == prev || row < 0 || !t->item(row, 0)) {
                    return;
                }
                // Selecting a row moves the record source to that row's record before the handler
                // runs, so the handler sees the new current record.
                cr->def.source->setCurrentRecord(t->item(row, 0)->data(Qt::UserRole).toInt());
                cr->fire(Event::Change);
            });
        }
        QObject::connect(t, &QTableWidget::cellDoubleClicked, [wn, cn] { fireByName(wn, cn, Event::DblClick); });
        // The filter is parented to the table and destroyed with it.
        t->installEventFilter(new EnterKeyWatch(t, wn, cn));
        t->setShowGrid(d.gridLines);
        w = t;
        break;
    }
    case Kind::EditBox: {
        auto* e = new QPlainTextEdit(parent);
        e->setReadOnly(d.isReadOnly);
        // Both scroll bars are switched off; text beyond the box cannot be scrolled to with them.
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setColors(e, d.fontColor, d.backColor, false);
        w = e;
        break;
    }
    case Kind::RichText: {
        auto* e = new QTextEdit(parent);
        e->setReadOnly(d.isReadOnly);
        setColors(e, d.fontColor, d.backColor, false);
        w = e;
        break;
    }
    case Kind::Component: {
        const std::string id = key(d.progId);
        if (id == "SHELL.EXPLORER.2") {
            auto* v = new PageView(parent);
            // The view is kept in c.object so that pageView can find it.
            c.object = v;
            w = v;
        } else if (id == "WMPLAYER.OCX.7") {
            auto* video = new QVideoWidget(parent);
            auto* player = new QMediaPlayer(video);
            auto* audio = new QAudioOutput(player);
            player->setAudioOutput(audio);
            player->setVideoOutput(video);
            // The player, not the video widget, is kept in c.object; videoPlayer returns it only
            // for a component.
            c.object = player;
            w = video;
        } else {
            // No widget is created for an unknown component, and building this control fails.
            reportError("Control \"" + c.name + "\" of window \"" + wn + "\": unknown component \"" + d.progId + "\"");
            return false;
        }
        break;
    }
    case Kind::Timer: {
        // A timer has no widget; it is parented to the window widget and c.widget stays unset,
        // which the property functions handle before reading the widget.
        auto* t = new QTimer(win.widget);
        t->setInterval(d.intervalMs);
        QObject::connect(t, &QTimer::timeout, [wn, cn] { fireByName(wn, cn, Event::Tick); });
        if (d.isEnabled) {
            t->start();
        }
        c.object = t;
        return true;
    }
    case Kind::HotKey: {
        // The filter is bound to the top-level window, falling back to the content widget when
        // there is no window widget.
        QWidget* top = win.widget ? win.widget->window() : parent;
        int k = qtKey(d.vkey);
        if (k == 0) {
            reportError("Control \"" + c.name + "\" of window \"" + wn + "\": unsupported key");
            return false;
        }
        switch (d.modifier) {
        case Modifier::Alt:
            // Modifier flags are combined with the key in the same way HotKeyFilter combines the
            // pressed key and its modifiers.
            k |= Qt::ALT;
            break;
        case Modifier::Ctrl:
            k |= Qt::CTRL;
            break;
        case Modifier::Shift:
            k |= Qt::SHIFT;
            break;
        case Modifier::None:
            break;
        }
        auto* s = new HotKeyFilter(top, k, wn, cn);
        // Installed on the application so it sees key events before any widget of the window does.
        qApp->installEventFilter(s);
        if (d.modifier == Modifier::Alt && d.vkey == 115 && !d.handlers.count(Event::Key)) {
            win.blockCloseKey = true; // an empty Alt+F4 also keeps the window manager's close away
        }
        c.object = s;
        return true;
    }
    case Kind::MediaPlayer: {
        // Sound only: no widget, and the audio output is owned by the player.
        auto* p = new QMediaPlayer(win.widget);
        auto* audio = new QAudioOutput(p);
        p->setAudioOutput(audio);
        c.object = p;
        return true;
    }
    case Kind::StatusBar: {
        auto* bar = new QFrame(parent);
        auto* lay = new QHBoxLayout(bar);
        lay->setContentsMargins(1, 1, 1, 1);
        lay->setSpacing(2);
        for (const StatusItem& item : d.statusItems) {
            auto* l = new QLabel(core::toQString(item.text), bar);
            l->setFrameShape(QFrame::Panel);
            l->setFrameShadow(QFrame::Sunken);
            l->setFixedWidth(scaleX(item.width, c.scaled));
            lay->addWidget(l);
        }
        lay->addStretch();
        // Without a height of its own the bar is 22 px high; it always spans the full width of the
        // content along its bottom edge, whatever position the definition gives.
        const int h = d.height.v > 0 ? scaleY(d.height, c.scaled) : 22;
        const int pw = parent->width();
        bar->setGeometry(0, parent->height() - h, pw, h);
        c.widget = bar;
        bar->setFont(fontOf(win, d));
        bar->setVisible(d.isVisible);
        return true;
    }
    }
    // The common steps below apply to every kind that did not return early.
    c.widget = w;
    w->setFont(fontOf(win, d));
    // Position and size go through the scale functions with the control's scaled flag; the ROW,
    // COL, WIDTH and HEIGHT properties later use unscaled pixels.
    w->setGeometry(scaleX(d.col, c.scaled), scaleY(d.row, c.scaled), scaleX(d.width, c.scaled),
                   scaleY(d.height, c.scaled));
    if (!d.tooltipText.empty()) {
        w->setToolTip(core::toQString(d.tooltipText));
    }
    if (!d.pictureName.empty() && d.kind != Kind::TextButton) {
        setPicture(c, d.pictureName);
    }
    // Sizing runs after font and text are set so the label fits its final caption.
    if (d.isAutoSize && d.kind == Kind::Label) {
        w->adjustSize();
    }
    w->installEventFilter(new FocusWatch(w, wn, cn));
    if (!d.initial.isEmpty()) {
        // The initial value goes through the same path as assigning VALUE, so kinds whose widgets
        // signal a change can raise Change while being built.
        setControlProperty(c, "VALUE", d.initial);
    }
    w->setEnabled(d.isEnabled);
    w->setVisible(d.isVisible);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Properties

void setControlProperty(ControlRec& c, const std::string& p, const Value& v) {
    QWidget* w = c.widget;
    const Kind k = c.def.kind;
    // An unknown property or one the kind lacks is reported, and the call then does nothing.
    auto unknown = [&] {
        reportError("Control \"" + c.name + "\" of window \"" + c.window + "\" has no property \"" + p + "\"");
    };

    // Kinds without a widget are handled first, since c.widget is empty for them.
    if (k == Kind::Timer) {
        auto* t = qobject_cast<QTimer*>(c.object);
        if (!t) {
            return;
        }
        if (p == "ENABLED") {
            v.toBool() ? t->start() : t->stop();
        } else if (p == "INTERVAL" || p == "VALUE") {
            t->setInterval(v.toInt());
        } else {
            unknown();
        }
        return;
    }
    if (k == Kind::HotKey) {
        // A hot key has only ENABLED; any other property is ignored without a report.
        if (auto* s = dynamic_cast<HotKeyFilter*>(c.object.data()); s && p == "ENABLED") {
            s->enabled = v.toBool();
        }
        return;
    }
    if (k == Kind::MediaPlayer) {
        if (p == "FILENAME" || p == "FILE" || p == "VALUE") {
            // The file name is only stored; the player loads it at OPEN or PLAY.
            c.def.fileName = v.toString();
        } else {
            unknown();
        }
        return;
    }
    if (!w) {
        return;
    }
    if (p == "ENABLED") {
        w->setEnabled(v.toBool());
    } else if (p == "VISIBLE") {
        w->setVisible(v.toBool());
    } else if (p == "WIDTH") {
        // Sizes and positions are plain pixels, not scaled, and read back the same way.
        w->resize(v.toInt(), w->height());
    } else if (p == "HEIGHT") {
        w->resize(w->width(), v.toInt());
    } else if (p == "ROW") {
        w->move(w->x(), v.toInt());
    } else if (p == "COL") {
        w->move(v.toInt(), w->y());
    } else if (p == "TOOLTIP") {
        w->setToolTip(core::toQString(v.toString()));
    } else if (p == "FONTCOLOR") {
        c.def.fontColor = v.toColor();
        if (auto* b = dynamic_cast<OwnerButton*>(w)) {
            // On an owner-drawn button the hot text colour follows the new colour unless one of
            // its own was defined.
            b->setTextColors(qcolor(v.toColor()), qcolor(c.def.hotFontColor.value_or(v.toColor())));
        } else {
            setColors(w, v.toColor(), std::nullopt, false);
        }
    } else if (p == "BACKCOLOR") {
        c.def.backColor = v.toColor();
        if (auto* b = dynamic_cast<OwnerButton*>(w)) {
            // normalBack is updated too, and the hot colour falls back to it unless defined.
            c.normalBack = v.toColor();
            b->setBackColors(qcolor(c.normalBack), qcolor(c.def.hotColor.value_or(c.normalBack)));
        } else {
            // Only labels and check boxes fill their background; other widgets paint it from the
            // palette roles.
            setColors(w, std::nullopt, v.toColor(), k == Kind::Label || k == Kind::CheckBox);
        }
    } else if (p == "PICTURE") {
        setPicture(c, v.toString());
    } else if (p == "CAPTION" || (p == "VALUE" && (k == Kind::Label || k == Kind::Button))) {
        // For labels and buttons, VALUE is the caption; the text is stored as given, CR LF
        // included, and that is what the getter returns.
        c.def.captionText = v.toString();
        if (auto* l = dynamic_cast<QLabel*>(w)) {
            l->setText(captionText(v.toString()));
            if (c.def.isAutoSize) {
                l->adjustSize();
            }
        } else if (auto* b = dynamic_cast<QAbstractButton*>(w)) {
            b->setText(captionText(v.toString()));
        } else {
            unknown();
        }
    } else if (p == "VALUE") {
        switch (k) {
        case Kind::TextBox:
        case Kind::Masked: {
            auto* e = static_cast<QLineEdit*>(w);
            if (c.def.maskType == MaskType::Number && k == Kind::Masked && v.isNumber()) {
                e->setText(core::toQString(v.toString()));
            } else {
                e->setText(core::toQString(v.toString()));
            }
            break;
        }
        case Kind::TextButton:
            w->findChild<QLineEdit*>()->setText(core::toQString(v.toString()));
            break;
        case Kind::CheckBox:
            static_cast<QCheckBox*>(w)->setChecked(v.toBool());
            break;
        case Kind::ComboBox:
            // VALUE is 1-based: 0 or any value without an item gives index -1, no selection.
            static_cast<QComboBox*>(w)->setCurrentIndex(v.toInt() - 1);
            break;
        case Kind::RadioGroup: {
            auto* g = w->findChild<QButtonGroup*>();
            // An id without a button unchecks the current one; an exclusive group cannot uncheck
            // its checked button, so exclusivity is lifted for that step.
            if (QAbstractButton* b = g->button(v.toInt())) {
                b->setChecked(true);
            } else if (QAbstractButton* cur = g->checkedButton()) {
                g->setExclusive(false);
                cur->setChecked(false);
                g->setExclusive(true);
            }
            break;
        }
        case Kind::Spinner:
            static_cast<QDoubleSpinBox*>(w)->setValue(v.toNumber());
            break;
        case Kind::Grid: {
            auto* t = static_cast<QTableWidget*>(w);
            // Out of range, selection and current cell are both cleared, so VALUE then reads 0.
            if (v.toInt() >= 1 && v.toInt() <= t->rowCount()) {
                t->selectRow(v.toInt() - 1);
            } else {
                t->clearSelection();
                t->setCurrentCell(-1, -1);
            }
            break;
        }
        case Kind::Browse: {
            auto* t = static_cast<QTableWidget*>(w);
            // A browse's VALUE is a record number, not a row; a record that is not shown leaves
            // the selection as it was.
            for (int r = 0; r < t->rowCount(); ++r) {
                if (t->item(r, 0) && t->item(r, 0)->data(Qt::UserRole).toInt() == v.toInt()) {
                    t->selectRow(r);
                    break;
                }
            }
            break;
        }
        case Kind::EditBox:
            static_cast<QPlainTextEdit*>(w)->setPlainText(core::toQString(v.toString()));
            break;
        case Kind::RichText:
            // The RTF is kept as given for VALUE to return, while the widget shows the text
            // converted from it.
            c.richValue = v;
            static_cast<QTextEdit*>(w)->setPlainText(core::toQString(rtfToText(v.toString())));
            break;
        case Kind::Image:
            setPicture(c, v.toString());
            break;
        default:
            unknown();
        }
    } else if (p == "HTML" && k == Kind::RichText) {
        // richValue takes the HTML as well, so VALUE returns whichever was set last.
        c.richValue = v;
        static_cast<QTextEdit*>(w)->setHtml(core::toQString(v.toString()));
    } else if (p == "CARETPOS") {
        if (auto* e = dynamic_cast<QLineEdit*>(w)) {
            e->setCursorPosition(v.toInt());
        }
    } else if (p == "DISPLAYVALUE") {
        if (auto* b = dynamic_cast<QComboBox*>(w)) {
            // A text that is not in the list gives index -1, which clears the selection.
            b->setCurrentIndex(b->findText(core::toQString(v.toString())));
        }
    } else if (p == "ITEMS") {
        if (auto* b = dynamic_cast<QComboBox*>(w)) {
            // Replacing the items raises no Change, and no item is current afterwards.
            const QSignalBlocker block(b);
            b->clear();
            for (const auto& s : v.toList()) {
                b->addItem(core::toQString(s));
            }
            b->setCurrentIndex(-1);
        } else {
            unknown();
        }
    } else {
        unknown();
    }
}

Value controlProperty(ControlRec& c, const std::string& p) {
    QWidget* w = c.widget;
    const Kind k = c.def.kind;
    // NAME works for every kind, with or without a widget.
    if (p == "NAME") {
        return c.name;
    }
    if (k == Kind::Timer) {
        auto* t = qobject_cast<QTimer*>(c.object);
        if (p == "ENABLED") {
            return t && t->isActive();
        }
        // Any property other than ENABLED reads the interval, without a report.
        return t ? t->interval() : 0;
    }
    if (k == Kind::MediaPlayer || k == Kind::HotKey) {
        // These kinds answer only the file-name properties; any other property gives an empty
        // value without a report.
        return p == "FILENAME" || p == "FILE" || p == "VALUE" ? Value(c.def.fileName) : Value{};
    }
    if (!w) {
        return {};
    }
    if (p == "ENABLED") {
        return w->isEnabled();
    }
    if (p == "VISIBLE") {
        // isHidden reports the control's own flag, so a control whose window is hidden still reads
        // as visible.
        return !w->isHidden();
    }
    if (p == "WIDTH") {
        return w->width();
    }
    if (p == "HEIGHT") {
        return w->height();
    }
    if (p == "ROW") {
        return w->y();
    }
    if (p == "COL") {
        return w->x();
    }
    if (p == "TOOLTIP") {
        return core::fromQString(w->toolTip());
    }
    if (p == "FONTCOLOR") {
        // Without a defined colour the palette's current colour is returned.
        return c.def.fontColor ? Value(*c.def.fontColor) : Value(rgbOf(w->palette().color(QPalette::WindowText)));
    }
    if (p == "BACKCOLOR") {
        return c.def.backColor ? Value(*c.def.backColor) : Value(rgbOf(w->palette().color(QPalette::Window)));
    }
    if (p == "PICTURE") {
        return c.def.pictureName;
    }
    if (p == "CAPTION" || (p == "VALUE" && (k == Kind::Label || k == Kind::Button))) {
        if (k == Kind::Label || k == Kind::Button) {
            return c.def.captionText; // as set, line breaks included
        }
        if (auto* b = dynamic_cast<QAbstractButton*>(w)) {
            return core::fromQString(b->text());
        }
        return {};
    }
    if (p == "VALUE") {
        switch (k) {
        case Kind::TextBox:
            return core::fromQString(static_cast<QLineEdit*>(w)->text());
        case Kind::Masked: {
            const QString t = static_cast<QLineEdit*>(w)->text();
            if (c.def.maskType == MaskType::Number) {
                QString n = t.trimmed();
                n.replace(',', '.');
                // Spaces are trimmed and a comma read as a point: " 12,5" gives 12.5; an empty or
                // unreadable text gives 0.
                return n.toDouble();
            }
            if (c.def.maskType == MaskType::Date) {
                return t == ".." ? std::string() : core::fromQString(t); // the mask's dots alone mean no date
            }
            return core::fromQString(t);
        }
        case Kind::TextButton:
            return core::fromQString(w->findChild<QLineEdit*>()->text());
        case Kind::CheckBox:
            return static_cast<QCheckBox*>(w)->isChecked();
        case Kind::ComboBox:
            // No current item, index -1, reads as 0.
            return static_cast<QComboBox*>(w)->currentIndex() + 1;
        case Kind::RadioGroup: {
            const int id = w->findChild<QButtonGroup*>()->checkedId();
            // checkedId is -1 when nothing is checked, which reads as 0.
            return id < 0 ? 0 : id;
        }
        case Kind::Spinner:
            return static_cast<QDoubleSpinBox*>(w)->value();
        case Kind::Grid: {
            auto* t = static_cast<QTableWidget*>(w);
            // The 1-based row of the current cell when a row is selected, 0 otherwise.
            return t->selectionModel()->hasSelection() ? t->currentRow() + 1 : 0;
        }
        case Kind::Browse:
            // The current record of the source, which the selection handler keeps in step with the
            // table.
            return c.def.source ? c.def.source->currentRecord() : 0;
        case Kind::EditBox:
            return core::fromQString(static_cast<QPlainTextEdit*>(w)->toPlainText());
        case Kind::RichText:
            return c.richValue;
        case Kind::Image:
            return c.def.pictureName;
        default:
            return {};
        }
    }
    if (p == "CARETPOS") {
        auto* e = dynamic_cast<QLineEdit*>(w);
        return e ? e->cursorPosition() : 0;
    }
    if (p == "DISPLAYVALUE") {
        if (auto* b = dynamic_cast<QComboBox*>(w)) {
            return core::fromQString(b->currentText());
        }
        if (auto* e = dynamic_cast<QLineEdit*>(w)) {
            return core::fromQString(e->displayText());
        }
        return {};
    }
    if (p == "ITEMS") {
        Value::Strings out;
        if (auto* b = dynamic_cast<QComboBox*>(w)) {
            for (int i = 0; i < b->count(); ++i) {
                out.push_back(core::fromQString(b->itemText(i)));
            }
        }
        return out;
    }
    // Any other property is reported and reads as an empty value.
    reportError("Control \"" + c.name + "\" of window \"" + c.window + "\" has no property \"" + p + "\"");
    return {};
}

void controlMethod(ControlRec& c, const std::string& m) {
    QWidget* w = c.widget;
    if (c.def.kind == Kind::MediaPlayer) {
        auto* p = qobject_cast<QMediaPlayer*>(c.object);
        if (!p) {
            return;
        }
        if (m == "OPEN") {
            // OPEN always loads the current file name; PLAY loads it only when nothing is loaded,
            // so a name changed after an earlier OPEN or PLAY needs OPEN or CLOSE before it plays.
            p->setSource(QUrl::fromLocalFile(core::pathToQString(c.def.fileName)));
        } else if (m == "PLAY") {
            if (p->source().isEmpty()) {
                p->setSource(QUrl::fromLocalFile(core::pathToQString(c.def.fileName)));
            }
            p->play();
        } else if (m == "STOP") {
            p->stop();
        } else if (m == "CLOSE") {
            p->stop();
            // Clearing the source lets the next PLAY load the file name afresh.
            p->setSource(QUrl());
        }
        return;
    }
    if (m == "SETFOCUS") {
        if (w) {
            // Widgets that take no focus, such as labels, are given a focus policy first so they
            // can receive it.
            if (w->focusPolicy() == Qt::NoFocus) {
                w->setFocusPolicy(Qt::StrongFocus);
            }
            w->setFocus(Qt::OtherFocusReason);
        }
    } else if (m == "REFRESH") {
        // A browse is rebuilt from its record source; other widgets are only repainted.
        if (c.def.kind == Kind::Browse) {
            refillBrowse(c);
        } else if (w) {
            w->update();
        }
    } else if (m == "SHOW") {
        if (w) {
            w->show();
        }
    } else if (m == "HIDE") {
        if (w) {
            w->hide();
        }
    } else {
        reportError("Control \"" + c.name + "\" of window \"" + c.window + "\" has no method \"" + m + "\"");
    }
}

// ---------------------------------------------------------------------------------------------------------
// Grid cells, status items, headers

void setCell(const std::string& window, const std::string& grid, int row, int col, const std::string& text) {
    ControlRec* c = needControl(window, grid);
    QTableWidget* t = c ? table(*c) : nullptr;
    // Rows and columns are 1-based; anything outside the table is ignored.
    if (!t || row < 1 || col < 1 || row > t->rowCount() || col > t->columnCount()) {
        return;
    }
    if (QTableWidgetItem* it = t->item(row - 1, col - 1)) {
        // An existing item is updated in place, keeping its alignment and colours; a missing one
        // is created like a filled cell.
        const GridColumn* gc =
            col <= static_cast<int>(c->def.gridColumns.size()) ? &c->def.gridColumns[col - 1] : nullptr;
        setGridCell(it, gc, text);
    } else {
        t->setItem(row - 1, col - 1, gridItem(*c, col - 1, text));
    }
}

std::string getCell(const std::string& window, const std::string& grid, int row, int col) {
    ControlRec* c = needControl(window, grid);
    QTableWidget* t = c ? table(*c) : nullptr;
    // item returns null outside the table, so out-of-range coordinates give empty text.
    if (!t || !t->item(row - 1, col - 1)) {
        return {};
    }
    const QTableWidgetItem* it = t->item(row - 1, col - 1);
    // Only picture cells carry UserRole + 1, where the number behind the picture is kept.
    if (it->data(Qt::UserRole + 1).isValid()) {
        return core::fromQString(it->data(Qt::UserRole + 1).toString()); // a picture column: its number
    }
    return core::fromQString(it->text());
}

void setGridRows(const std::string& window, const std::string& grid, const std::vector<Value::Strings>& rows) {
    if (ControlRec* c = needControl(window, grid); c && table(*c)) {
        fillGrid(*c, rows);
    }
}

void addGridRow(const std::string& window, const std::string& grid, const Value::Strings& row) {
    ControlRec* c = needControl(window, grid);
    QTableWidget* t = c ? table(*c) : nullptr;
    if (!t) {
        return;
    }
    // Signals are blocked so adding a row raises no Change.
    const QSignalBlocker block(t);
    const int r = t->rowCount();
    t->insertRow(r);
    for (int col = 0; col < t->columnCount(); ++col) {
        t->setItem(r, col, gridItem(*c, col, col < static_cast<int>(row.size()) ? row[col] : std::string()));
    }
    // The new row is painted with its 1-based row number as the key, the same as fillGrid uses.
    paintGridRow(*c, t, r, r + 1);
}

int gridRowCount(const std::string& window, const std::string& grid) {
    ControlRec* c = needControl(window, grid);
    QTableWidget* t = c ? table(*c) : nullptr;
    return t ? t->rowCount() : 0;
}

void hideHeader(const std::string& window, const std::string& control) {
    ControlRec* c = needControl(window, control);
    if (QTableWidget* t = c ? table(*c) : nullptr) {
        t->horizontalHeader()->hide();
    }
}

void refreshRecord(const std::string& window, const std::string& browse, int recno) {
    if (ControlRec* c = needControl(window, browse)) {
        repaintBrowseRecord(*c, recno);
    }
}

namespace {
QLabel* statusLabel(const std::string& window, const std::string& bar, int item) {
    ControlRec* c = needControl(window, bar);
    if (!c || c->def.kind != Kind::StatusBar || !c->widget) {
        return nullptr;
    }
    // The labels are the bar's direct children in the order they were added, so item 1 is the
    // first status item.
    const auto labels = c->widget->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    // An item number outside 1 to the number of labels gives no label, and the callers do nothing.
    return item >= 1 && item <= labels.size() ? labels[item - 1] : nullptr;
}
} // namespace

void setStatusItem(const std::string& window, const std::string& bar, int item, const std::string& text) {
    if (QLabel* l = statusLabel(window, bar, item)) {
        l->setText(core::toQString(text));
    }
}

std::string statusItem(const std::string& window, const std::string& bar, int item) {
    QLabel* l = statusLabel(window, bar, item);
    return l ? core::fromQString(l->text()) : std::string();
}

void setStatusItemLook(const std::string& window, const std::string& bar, int item, core::Rgb color, Align align) {
    if (QLabel* l = statusLabel(window, bar, item)) {
        // Sets the text colour only; the label's background is left as it was.
        setColors(l, color, std::nullopt, false);
        l->setAlignment(qalign(align, true));
    }
}

PageView* pageView(const std::string& window, const std::string& control) {
    ControlRec* c = findControl(window, control);
    // Null when there is no such control or it holds no page view; findControl is used here.
    return c ? dynamic_cast<PageView*>(c->object.data()) : nullptr;
}

QMediaPlayer* videoPlayer(const std::string& window, const std::string& control) {
    ControlRec* c = findControl(window, control);
    // Only a component holds a video player in c.object; a media-player control's player is not
    // returned.
    return c && c->def.kind == Kind::Component ? qobject_cast<QMediaPlayer*>(c->object.data()) : nullptr;
}

} // namespace kv::forms
