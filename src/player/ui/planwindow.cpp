#include "player/ui/planwindow.h"

#include "core/dialogs.h"
#include "core/number.h"
#include "core/qtext.h"
#include "core/state.h"
#include "core/text.h"
#include "forms/forms.h"
#include "forms/msgbox.h"
#include "forms/ownerbutton.h"

#include <algorithm>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <string>
#include <system_error>

namespace kv::player {

namespace {

using namespace kv::forms;

constexpr const char* kWin = kWinPlan;
constexpr const char* kPanel = kWinPlanImage;

// Decoded pictures larger than this are refused before decoding, so that a header declaring a huge size
// cannot make the program reserve memory for it.
constexpr int kMaxPictureMB = 128;
// No GIF, JPEG or PNG packs more pixels than this into one byte of its file (a one-bit PNG at the best
// compression reaches about 8000): a header declaring more than that for the file's size belongs to a cut or
// forged file, which is refused before decoding reserves memory for the declared size.
constexpr qint64 kMaxPixelsPerByte = 16384;

// The marker: a red target glyph. The glyph the window was designed with lives in a symbol font that Linux
// lacks; U+25C9 (a circle with a filled centre) from DejaVu Sans, at the same size, looks the same.
constexpr char16_t kMarkerGlyph = 0x25C9;
constexpr const char* kMarkerFont = "DejaVu Sans";
constexpr int kMarkerW = 20, kMarkerH = 21;

// The bottom row: the caption "lblM" from column 20, then "ButOk", 100 wide, 15 from the right edge.
constexpr int kCaptionCol = 20, kButtonW = 100, kButtonRight = 15, kCaptionGap = 15;
constexpr const char* kCaptionFont = "Arial";
constexpr int kCaptionPoints = 10;

// The narrowest window whose bottom row holds the whole caption and the button beside it: a window only as
// wide as a small picture would put the caption over the button.
int minimumWidth(const std::string& caption) {
    QFont f(core::toQString(fontFamily(kCaptionFont)));
    f.setPointSize(kCaptionPoints);
    const int captionW = QFontMetrics(f).horizontalAdvance(core::toQString(caption));
    return kCaptionCol + captionW + kCaptionGap + kButtonW + kButtonRight;
}

struct Picture {
    QImage image;
    core::Cp1251Literal error{std::string_view{}};
};

// Reads the picture, refusing one too wide for the screen or too big to decode from its header alone.
Picture readPicture(const std::filesystem::path& file, int maxWidth) {
    Picture p;
    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(file.native())));
    reader.setAllocationLimit(kMaxPictureMB);
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty()) {
        p.error = "Не удалось прочитать рисунок к вопросу"_w;
        return p;
    }
    const qint64 pixels = qint64(declared.width()) * declared.height();
    if (declared.width() > maxWidth || pixels * 4 > qint64(kMaxPictureMB) * 1024 * 1024) {
        p.error = "Размер рисунка большой"_w;
        return p;
    }
    std::error_code ec;
    const auto fileBytes = std::filesystem::file_size(file, ec);
    if (ec || pixels > qint64(fileBytes) * kMaxPixelsPerByte) {
        p.error = "Не удалось прочитать рисунок к вопросу"_w;
        return p;
    }
    p.image = reader.read();
    if (p.image.isNull()) {
        p.error = "Не удалось прочитать рисунок к вопросу"_w;
    } else if (p.image.width() > maxWidth) {
        p.error = "Размер рисунка большой"_w;
        p.image = {};
    }
    return p;
}

// Clicks on the picture of a plan-zone question place the marker at the clicked pixel.
class MarkerClicks : public QObject {
public:
    MarkerClicks(QObject* parent, PlanPoint& zona) : QObject(parent), zona_(zona) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton) {
                const QPoint at = me->position().toPoint();
                SETPLANZONA(zona_, at.y(), at.x());
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    PlanPoint& zona_;
};

// "Ok" is filled with a vertical gradient from the scheme's light colour to white.
void paintGradient(const core::Rgb& from) {
    auto* b = dynamic_cast<OwnerButton*>(widgetOf(kWin, "ButOk"));
    if (!b) {
        return;
    }
    QPixmap pm(b->size());
    QPainter painter(&pm);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(from.r, from.g, from.b));
    g.setColorAt(1, Qt::white);
    painter.fillRect(pm.rect(), g);
    painter.end();
    b->setPicture(pm);
}

} // namespace

core::Cp1251Literal markerSetCaption() {
    return "Маркер установлен!"_w;
}

PlanPoint SETPLANZONA(PlanPoint& zona, int row, int col) {
    zona = {row, col};
    if (isControlDefined("lblZona", kPanel)) {
        moveAndSizeControl("lblZona", kPanel, row - 12, col - 10, kMarkerW, kMarkerH);
    }
    return zona;
}

PlanResult PLANTEST(const std::filesystem::path& picture, char answerType, PlanPoint zona) {
    PlanResult result{.shown = false, .zona = zona, .markerSet = false};
    if (isWindowDefined(kWin)) {
        return result;
    }
    core::GlobalState& g = core::state();
    Picture pic = readPicture(picture, g.NSCRWIDTH - 20);
    if (pic.image.isNull()) {
        core::MSGMY(pic.error);
        return result;
    }
    const bool zoneQuestion = answerType == 'P';
    const int picW = pic.image.width(), picH = pic.image.height();
    g.AWHPICT = {picW, picH};
    const bool tall = picH > static_cast<int>(g.NSCRHEIGHT - 100 * g.KH);
    g.NHWIN = tall ? static_cast<int>(g.NSCRHEIGHT - 150 * g.KH) : picH + 30;
    const std::string caption =
        zoneQuestion ? "Установите маркер в зону правильного ответа"_w : "Дополнительный рисунок к вопросу"_w;
    // The picture keeps its own pixels at the window's left; a wider window only widens the bottom row.
    const int W = std::max(picW, minimumWidth(caption)), H = g.NHWIN;
    const core::ColorScheme& aclr = g.ACLR;

    WindowDef w{.name = kWin,
                .kind = WindowKind::Modal,
                .title = "",
                .col = 5,
                .row = 5,
                .width = W,
                .height = H,
                .style = NoCaption | NotResizable,
                .back = aclr[1],
                .centered = H < 400};
    w.controls.push_back(hotKey("keyAltF4", Modifier::Alt, 115));
    if (!defineWindow(w)) {
        return result;
    }
    WindowDef panel{.name = kPanel,
                    .kind = WindowKind::Panel,
                    .col = 0,
                    .row = 0,
                    .width = W,
                    .height = H - 30,
                    .back = aclr[1],
                    .parent = kWin,
                    .virtualHeight = tall ? picH : 0};
    defineWindow(panel);
    defineControl(kPanel, image("imgPlan", 0, 0, picW, picH));
    if (auto* img = qobject_cast<QLabel*>(widgetOf(kPanel, "imgPlan"))) {
        img->setPixmap(QPixmap::fromImage(pic.image));
        pic.image = {};
        if (zoneQuestion) {
            img->installEventFilter(new MarkerClicks(img, result.zona));
        }
    }
    if (zoneQuestion) {
        defineControl(kPanel, label("lblZona", zona.col, zona.row, kMarkerW, kMarkerH)
                                  .font(kMarkerFont, 16, true)
                                  .color({255, 0, 0})
                                  .transparent()
                                  .center()
                                  .vcenter());
        if (auto* marker = qobject_cast<QLabel*>(widgetOf(kPanel, "lblZona"))) {
            marker->setText(QString(QChar(kMarkerGlyph)));
            marker->setWordWrap(false);
            marker->setAttribute(Qt::WA_TransparentForMouseEvents); // a click on the marker is a click on the picture
        }
        SETCROSSCURSOR(kPanel, "imgPlan");
    }
    defineControl(kWin, button("ButOk", W - kButtonW - kButtonRight, H - 27, kButtonW, 23)
                            .caption("Ok")
                            .font("Arial", 11)
                            .flat()
                            .back(aclr[0])
                            .hot(aclr[0])
                            .onAction([] { releaseWindow(kWin); }));
    paintGradient(aclr[0]);
    defineControl(kWin, label("lblM", kCaptionCol, H - 25, 10, 10)
                            .caption(caption)
                            .font(kCaptionFont, kCaptionPoints)
                            .transparent()
                            .autoSize());
    // The caption only tells; a click on it goes to whatever lies under it, and the button stays on top.
    if (QWidget* m = widgetOf(kWin, "lblM")) {
        m->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (QWidget* ok = widgetOf(kWin, "ButOk")) {
        ok->raise();
    }
    for (auto& edge : LBLBOX("lblW", 0, 0, H - 2, W - 2, 2, {aclr[2], aclr[2]})) {
        defineControl(kWin, edge);
    }
    setFocus("lblM", kWin);
    result.shown = true;
    activate(kWin); // returns once "Ok" has released the window
    result.markerSet = zoneQuestion && isMarkerSet(result.zona);
    return result;
}

} // namespace kv::player
