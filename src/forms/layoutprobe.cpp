/*
 * Reports the form layer's shown windows and their controls as JSON to a file, and can release the
 * main window once it is ready, for tests and benchmarks that drive the program from outside.
 * start reads the environment, creates the single Probe state, and connects onIdle to the event
 * dispatcher's aboutToBlock signal. When a file is named, it also starts a 150 ms timer that runs
 * readPages. readPages asks each visible page view's script for its elements; the answer arrives
 * later and is stored in Probe::page, where controlReport picks it up for the next report. Busy
 * and WindowLoop change registry().waitsRunning, which onIdle checks before doing anything.
 */
#include "forms/layoutprobe.h"

#include "core/qtext.h"
#include "forms/pageview.h"
#include "forms/registry.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace kv::forms::probe {

namespace {

// Everything the probe keeps between idle moments; start creates the only instance and stores it
// in probeState.
struct Probe {
    QString file;                                // KVARTON_LAYOUT
    bool exitWhenReady = false;                  // KVARTON_EXIT_WHEN_READY
    bool exiting = false;                        // the main window's release has been asked for
    QByteArray last;                             // the report last written, without its sequence number
    int seq = 0;                                 // reports written
    std::map<const PageView*, QJsonObject> page; // the elements of each page view, as last read
};

// The probe's state; null while it is off.
std::unique_ptr<Probe>& probeState() {
    // A function-local static, so the pointer exists on first call no matter where in start-up the
    // probe is used.
    static std::unique_ptr<Probe> p;
    return p;
}

// Gives the "kind" string of a control's report; any kind not listed here reports "other".
const char* kindName(Kind k) {
    switch (k) {
    case Kind::Label:
        return "label";
    case Kind::Button:
        return "button";
    case Kind::Image:
        return "image";
    case Kind::TextBox:
        return "textbox";
    case Kind::TextButton:
        return "textbutton";
    case Kind::CheckBox:
        return "checkbox";
    case Kind::ComboBox:
        return "combobox";
    case Kind::RadioGroup:
        return "radiogroup";
    case Kind::Spinner:
        return "spinner";
    case Kind::Grid:
        return "grid";
    case Kind::Browse:
        return "browse";
    case Kind::EditBox:
        return "editbox";
    case Kind::RichText:
        return "richtext";
    case Kind::Masked:
        return "masked";
    case Kind::Component:
        return "component";
    default:
        return "other";
    }
}

// Four integer keys, overwriting any x, y, w or h already in the object.
void putRect(QJsonObject& o, const QRect& r) {
    o["x"] = r.x();
    o["y"] = r.y();
    o["w"] = r.width();
    o["h"] = r.height();
}

// A widget's rectangle on the screen.
QRect screenRect(const QWidget* w) {
    // The widget's own size at its top-left mapped to the screen; a part hidden by a parent's edge
    // or by scrolling is still counted.
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The rows of a grid or browse that lie in its visible area, with their rectangles on the screen.
QJsonArray tableRows(const QTableWidget* t) {
    QJsonArray rows;
    const QWidget* port = t->viewport();
    for (int r = 0; r < t->rowCount(); ++r) {
        // A row counts as visible when its last column's cell meets the viewport; hidden rows give
        // an invalid rectangle and are skipped, and so is every row when there are no columns,
        // since the index is then invalid.
        const QRect cell = t->visualRect(t->model()->index(r, t->columnCount() - 1));
        if (!cell.isValid() || !port->rect().intersects(cell)) {
            continue;
        }
        QJsonObject row;
        // Rows are numbered from 1 in the report.
        row["row"] = r + 1;
        // The cells' texts; a picture cell gives the number of its picture.
        QJsonArray cells;
        for (int col = 0; col < t->columnCount(); ++col) {
            const QTableWidgetItem* it = t->item(r, col);
            const QVariant picture = it ? it->data(Qt::UserRole + 1) : QVariant();
            // A missing item gives an empty string.
            cells.append(!it ? QString() : picture.isValid() ? picture.toString() : it->text());
        }
        row["cells"] = cells;
        // The rectangle is the last column's cell, clipped to the viewport on the screen. With the
        // viewport at (100,200) sized 300x150 and the cell at (250,140) sized 80x20, the cell maps
        // to (350,340); clipping gives w 50 and h 10.
        putRect(row, QRect(port->mapToGlobal(cell.topLeft()), cell.size()).intersected(screenRect(port)));
        rows.append(row);
    }
    return rows;
}

QJsonObject controlReport(const ControlRec& c) {
    QWidget* w = c.widget;
    QJsonObject o;
    o["name"] = QString::fromStdString(c.name);
    o["kind"] = kindName(c.def.kind);
    putRect(o, screenRect(w));
    o["visible"] = w->isVisible();
    o["enabled"] = w->isEnabled();
    // Also true when a child of the control has the focus, as for an editor inside a composite
    // widget.
    o["focus"] = w->hasFocus() || w->isAncestorOf(QApplication::focusWidget());
    switch (c.def.kind) {
    case Kind::Label:
    case Kind::Button:
        // Labels and buttons report their defined caption, not text read from the widget.
        o["text"] = core::toQString(c.def.captionText);
        break;
    case Kind::Image:
        o["text"] = core::toQString(c.def.pictureName);
        break;
    case Kind::TextBox:
    case Kind::Masked:
        // A text box whose widget is not a line edit reports no "text".
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            o["text"] = e->text();
        }
        if (c.def.kind == Kind::Masked) {
            o["mask"] = c.def.maskType == MaskType::Number ? "number"
                        : c.def.maskType == MaskType::Date ? "date"
                                                           : "string";
        }
        break;
    case Kind::CheckBox:
        o["checked"] = static_cast<QCheckBox*>(w)->isChecked();
        break;
    case Kind::ComboBox: {
        auto* b = static_cast<QComboBox*>(w);
        o["text"] = b->currentText();
        // 1-based, so no current item gives 0.
        o["index"] = b->currentIndex() + 1;
        QJsonArray items;
        for (int i = 0; i < b->count(); ++i) {
            items.append(b->itemText(i));
        }
        o["items"] = items;
        break;
    }
    case Kind::Grid:
    case Kind::Browse: {
        auto* t = static_cast<QTableWidget*>(w);
        o["rows"] = tableRows(t);
        // 1-based current row, or 0 when nothing is selected.
        o["current"] = t->selectionModel()->hasSelection() ? t->currentRow() + 1 : 0;
        break;
    }
    case Kind::Component:
        if (auto* v = dynamic_cast<PageView*>(w)) {
            // operator[] adds an empty object for a view whose script has not answered yet, so
            // that view's "page" holds only "ready" until then.
            QJsonObject p = probeState()->page[v];
            p["ready"] = v->readyState();
            o["page"] = p;
        }
        break;
    default:
        break;
    }
    return o;
}

// Only registered windows that have a widget and are visible appear, in the registry's order.
QJsonArray windowsReport() {
    QJsonArray windows;
    const QWidget* modal = QApplication::activeModalWidget();
    for (const auto& [k, rec] : registry().windows) {
        QWidget* w = rec->widget;
        if (!w || !w->isVisible()) {
            continue;
        }
        QJsonObject o;
        o["name"] = QString::fromStdString(rec->name);
        o["title"] = w->isWindow() ? w->windowTitle() : QString();
        o["kind"] = rec->def.kind == WindowKind::Main ? "main" : rec->def.kind == WindowKind::Modal ? "modal" : "panel";
        // True only for the window that is the application's active modal widget.
        o["modal"] = w == modal;
        if (w->isWindow()) {
            // The native window id as a decimal string, given only for top-level windows.
            o["xid"] = QString::number(w->winId());
        }
        putRect(o, screenRect(w));
        QJsonArray controls;
        for (const auto& c : rec->controls) {
            if (c->widget) {
                controls.append(controlReport(*c));
            }
        }
        o["controls"] = controls;
        windows.append(o);
    }
    return windows;
}

// Writes the report when it has changed: a temporary file beside the target, renamed over it.
void writeReport() {
    // The body is compared without the sequence number, so a changed "seq" alone never causes a
    // write.
    const QByteArray body = QJsonDocument(windowsReport()).toJson(QJsonDocument::Compact);
    if (body == probeState()->last) {
        return;
    }
    probeState()->last = body;
    // last and seq move on before the write, so a failed write is not tried again until the layout
    // changes.
    ++probeState()->seq;
    // Built by hand so that "seq" comes before "windows" in the file.
    const QByteArray text = "{\"seq\":" + QByteArray::number(probeState()->seq) + ",\"windows\":" + body + "}\n";
    const QString temp = probeState()->file + ".part";
    QFile f(temp);
    // If the open fails or the write is short, the target is left as it was; the rename's error is
    // kept in ec and not acted on.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size()) {
        f.close();
        std::error_code ec; // a reader sees the old report or the new one, never none
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(temp).toStdString()),
                                std::filesystem::path(QFile::encodeName(probeState()->file).toStdString()), ec);
    }
}

// The elements with an id of every page view, read by the page's own script (the result comes later, and the
// next report carries it).
const char* const kPageScript = R"JS(
(function () {
    var out = [];
    var all = document.querySelectorAll('[id]');
    for (var i = 0; i < all.length && i < 100; i++) {
        var e = all[i], b = e.getBoundingClientRect();
        var shown = b.width > 0 && b.height > 0 && getComputedStyle(e).display !== 'none';
        out.push({id: e.id, x: Math.round(b.left), y: Math.round(b.top), w: Math.round(b.width),
                  h: Math.round(b.height), shown: shown, height: e.style.height});
    }
    return JSON.stringify({elements: out, text: document.body ? document.body.innerText.substring(0, 4000) : ''});
})()
)JS";

// Each visible page view runs the script. Its answer comes back through the event loop, so a
// report reflects the reading from an earlier tick.
void readPages() {
    for (const auto& [k, rec] : registry().windows) {
        for (const auto& c : rec->controls) {
            auto* v = dynamic_cast<PageView*>(c->widget.data());
            if (!v || !v->isVisible()) {
                continue;
            }
            // The callback may run after the view is gone; the guarded pointer lets it notice.
            QPointer<PageView> view(v);
            v->page()->runJavaScript(QString::fromLatin1(kPageScript), [view](const QVariant& result) {
                if (!view || !probeState()) {
                    return;
                }
                // A result that is not a JSON object gives an empty object: the page then has null
                // text and no elements.
                const QJsonObject read = QJsonDocument::fromJson(result.toString().toUtf8()).object();
                QJsonObject p;
                p["text"] = read["text"];
                QJsonArray elements;
                // The script gives coordinates inside the page; adding the view's screen origin,
                // taken when the answer arrives, makes them screen coordinates. An element at
                // (10,20) in a view at (300,150) is reported at (310,170).
                const QPoint origin = view->mapToGlobal(QPoint(0, 0));
                for (const QJsonValue& e : read["elements"].toArray()) {
                    QJsonObject el = e.toObject();
                    el["x"] = el["x"].toInt() + origin.x();
                    el["y"] = el["y"].toInt() + origin.y();
                    elements.append(el);
                }
                p["elements"] = elements;
                probeState()->page[view.data()] = p;
            });
        }
    }
}

// The main window is on the screen, its pages have loaded, and nothing waits.
void releaseWhenReady() {
    // Only the first main window that is shown and exposed is considered; any of its page views
    // whose readyState is below 4 delays the release to a later idle moment.
    for (const auto& [k, rec] : registry().windows) {
        QWidget* w = rec->widget;
        if (rec->def.kind != WindowKind::Main || !w || !w->isVisible() || !w->windowHandle() ||
            !w->windowHandle()->isExposed()) {
            continue;
        }
        for (const auto& c : rec->controls) {
            if (auto* v = dynamic_cast<PageView*>(c->widget.data()); v && v->readyState() < 4) {
                return;
            }
        }
        // Set before releasing, so onIdle never checks readiness again.
        probeState()->exiting = true;
        std::fputs("ready\n", stdout); // the moment a benchmark times
        std::fflush(stdout);
        const std::string name = rec->name;
        // Deferred to a zero-time timer so the release runs after this handler returns, and only
        // if a window of that name still exists.
        QTimer::singleShot(0, [name] {
            if (findWindow(name)) {
                releaseWindow(name);
            }
        });
        return;
    }
}

void onIdle() {
    // No report while a handler's wait runs or a popup such as a menu or a combo list is open.
    if (registry().waitsRunning > 0 || QApplication::activePopupWidget()) {
        return;
    }
    // An empty file name means only the exit mode was asked for.
    if (!probeState()->file.isEmpty()) {
        writeReport();
    }
    if (probeState()->exitWhenReady && !probeState()->exiting) {
        releaseWhenReady();
    }
}

} // namespace

void start() {
    const QString file = qEnvironmentVariable("KVARTON_LAYOUT");
    const bool exitWhenReady = qEnvironmentVariable("KVARTON_EXIT_WHEN_READY") == "1";
    // A second call does nothing. Only the value "1" turns the exit mode on.
    if (probeState() || (file.isEmpty() && !exitWhenReady)) {
        return;
    }
    auto p = std::make_unique<Probe>();
    p->file = file;
    p->exitWhenReady = exitWhenReady;
    probeState() = std::move(p);
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    // Without a dispatcher the state exists but nothing is hooked, so no report is written.
    if (!d) {
        return;
    }
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, qApp, onIdle);
    if (!file.isEmpty()) {
        auto* t = new QTimer(qApp);
        // Pages are read only for the report, so the exit mode alone needs no timer.
        QObject::connect(t, &QTimer::timeout, qApp, readPages);
        t->start(150);
    }
}

Busy::Busy() {
    // A counter, so nested waits add up and the program counts as ready only when all have ended.
    ++registry().waitsRunning;
}
Busy::~Busy() {
    --registry().waitsRunning;
}

// Saves the count from the enclosing handlers and zeroes it, so idle moments inside this loop are
// reported; the destructor puts the count back. A Busy that starts and ends inside the loop leaves
// the count balanced.
WindowLoop::WindowLoop() : outer_(registry().waitsRunning) {
    registry().waitsRunning = 0;
}
WindowLoop::~WindowLoop() {
    registry().waitsRunning = outer_;
}

} // namespace kv::forms::probe
