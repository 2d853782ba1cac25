/*
 * Paints the whole button itself. The background comes from currentBack(), which picks the hot
 * colour while the button has the focus, and is darkened while the button is pressed; then come
 * the picture, a border on buttons that are not flat, and the caption. Each setter stores its
 * colours or picture and calls update(), so the next paint uses them; setBackColors and
 * setTextColors change only their own pair.
 */
#include "forms/ownerbutton.h"

#include <QPainter>

namespace kv::forms {

OwnerButton::OwnerButton(QWidget* parent) : QPushButton(parent) {
    // StrongFocus lets both Tab and a click give the focus, and the focus is what switches the
    // button to the hot colours.
    setFocusPolicy(Qt::StrongFocus);
    // With autoDefault off, the button does not become the dialog's default button when it gets
    // the focus.
    setAutoDefault(false);
}

void OwnerButton::setColors(QColor normal, QColor hot, QColor text, QColor hotText) {
    normal_ = normal;
    hot_ = hot;
    text_ = text;
    hotText_ = hotText;
    update();
}

void OwnerButton::setBackColors(QColor normal, QColor hot) {
    normal_ = normal;
    hot_ = hot;
    update();
}

void OwnerButton::setTextColors(QColor text, QColor hotText) {
    text_ = text;
    hotText_ = hotText;
    update();
}

void OwnerButton::setPicture(const QPixmap& pm) {
    picture_ = pm;
    update();
}

void OwnerButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    QColor back = currentBack();
    if (isDown()) {
        // darker(110) divides the brightness by 1.1, so a value of 220 becomes 200.
        back = back.darker(110);
    }
    p.fillRect(r, back);
    if (!picture_.isNull()) {
        // The picture fills the button when it is larger, otherwise it is centred.
        QPixmap pm = picture_;
        if (pm.width() > r.width() || pm.height() > r.height()) {
            // Only a picture larger than the button shrinks, keeping its proportions; a 64x32
            // picture in a 40x40 button becomes 40x20.
            pm = pm.scaled(r.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        p.drawPixmap(r.center() - QPoint(pm.width() / 2, pm.height() / 2) + QPoint(1, 1), pm);
    }
    if (!isFlat()) {
        // The border is the background divided in brightness by 1.5.
        p.setPen(back.darker(150));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (!text().isEmpty()) {
        QColor fore = hasFocus() ? hotText_ : text_;
        if (!isEnabled()) {
            // A disabled button always shows grey text, whatever its focus.
            fore = QColor(128, 128, 128);
        }
        p.setPen(fore);
        p.setFont(font());
        p.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
}

} // namespace kv::forms
