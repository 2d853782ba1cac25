#pragma once
// A button drawn in the program's own colours instead of the platform theme: one background while it does
// not have the focus and another (the "hot" colour) while it has it, an optional picture and the caption.

#include <QPixmap>
#include <QPushButton>

namespace kv::forms {

class OwnerButton : public QPushButton {
public:
    explicit OwnerButton(QWidget* parent = nullptr);

    void setColors(QColor normal, QColor hot, QColor text, QColor hotText);
    void setBackColors(QColor normal, QColor hot);
    void setTextColors(QColor text, QColor hotText);
    void setPicture(const QPixmap& pm);
    QColor currentBack() const { return hasFocus() ? hot_ : normal_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor normal_, hot_, text_, hotText_;
    QPixmap picture_;
};

} // namespace kv::forms
