#include "forms/pageview.h"

#include "core/qtext.h"
#include "core/state.h"
#include "forms/layoutprobe.h"
#include "forms/registry.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <memory>

namespace kv::forms {

namespace {

// Installed into every page before its own scripts run: document.getElementById falls back to a search
// that ignores letter case, because the pages and the player name elements in mixed case ("OBV"/"Obv").
const char* const kCaselessIds = R"JS(
(function () {
    var exact = Document.prototype.getElementById;
    Document.prototype.getElementById = function (id) {
        var found = exact.call(this, id);
        if (found || id === null || id === undefined) return found;
        var want = String(id).toLowerCase();
        var all = this.querySelectorAll('[id]');
        for (var i = 0; i < all.length; i++) {
            if (all[i].id.toLowerCase() === want) return all[i];
        }
        return null;
    };
})();
)JS";

QString jsString(const QString& s) {
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

// Waits in a local event loop until done() or the time limit; true when done. The loop does not deliver
// the user's input meanwhile (it waits in the queue until the caller is back in its own loop), so that a
// click cannot run a handler again inside the handler that is waiting here; timers keep ticking.
template <typename Done> bool waitFor(Done done, int timeoutMs) {
    if (done()) {
        return true;
    }
    const probe::Busy busy;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    limit.start(timeoutMs);
    poll.start(10);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done();
}

} // namespace

PageView::PageView(QWidget* parent) : QWebEngineView(parent) {
    QWebEngineScript script;
    script.setName("kv-caseless-ids");
    script.setSourceCode(kCaselessIds);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    page()->scripts().insert(script);
    connect(this, &QWebEngineView::loadStarted, this, [this] { readyState_ = 1; });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) { readyState_ = 4; });
}

void PageView::navigate(const std::string& target) {
    readyState_ = 1;
    gaveUp_ = false;
    if (target == "about:blank") {
        load(QUrl("about:blank"));
        return;
    }
    if (target.rfind("about:", 0) == 0) {
        // An inline page: relative names refer to the scratch folder, where the pages' files live.
        const std::string folder = core::state().PATHTMP;
        const QUrl base = folder.empty() ? QUrl("about:blank") : QUrl::fromLocalFile(core::pathToQString(folder));
        setHtml(core::toQString(target.substr(6)), base);
        return;
    }
    const QString t = core::pathToQString(target); // a file's path, or an address
    const QUrl url = t.contains("://") ? QUrl(t) : QUrl::fromLocalFile(t);
    load(url);
}

bool PageView::waitLoaded(int timeoutMs) {
    if (readyState_ >= 4) {
        return true;
    }
    if (gaveUp_) {
        return false; // this page already had its time; the next navigation waits again
    }
    const bool loaded = waitFor([this] { return readyState_ >= 4; }, timeoutMs);
    gaveUp_ = !loaded;
    return loaded;
}

std::optional<std::string> PageView::evaluate(const std::string& script, int timeoutMs) {
    waitLoaded(timeoutMs);
    struct Result {
        bool done = false;
        QVariant value;
    };
    auto result = std::make_shared<Result>();
    page()->runJavaScript(core::toQString(script), [result](const QVariant& v) {
        result->value = v;
        result->done = true;
    });
    if (!waitFor([result] { return result->done; }, timeoutMs) || !result->value.isValid()) {
        return std::nullopt;
    }
    return core::fromQString(result->value.toString());
}

bool PageView::setBodyHtml(const std::string& html, int timeoutMs) {
    const QString script = "(function(){var b=document.body;if(!b){b=document.createElement('body');"
                           "document.documentElement.appendChild(b);}b.innerHTML=" +
                           jsString(core::toQString(html)) + ";return 'ok';})()";
    return evaluate(core::fromQString(script), timeoutMs) == std::optional<std::string>("ok");
}

std::string PageView::bodyText(int timeoutMs) {
    return evaluate("document.body ? document.body.innerText : ''", timeoutMs).value_or(std::string());
}

bool PageView::hasElement(const std::string& id, int timeoutMs) {
    const QString script = "document.getElementById(" + jsString(core::toQString(id)) + ") ? 'yes' : 'no'";
    return evaluate(core::fromQString(script), timeoutMs) == std::optional<std::string>("yes");
}

std::optional<std::string> PageView::elementStyleHeight(const std::string& id, int timeoutMs) {
    const QString script = "(function(){var e=document.getElementById(" + jsString(core::toQString(id)) +
                           ");return e ? 'H' + e.style.height : 'N';})()";
    const auto r = evaluate(core::fromQString(script), timeoutMs);
    if (!r || r->empty() || (*r)[0] != 'H') {
        return std::nullopt;
    }
    return r->substr(1);
}

} // namespace kv::forms
