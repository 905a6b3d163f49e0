// How long the windows keep the event loop from running: the main window opens a list and shows
// where its space goes (the space window's treemap, types and largest files), then the catalogue
// window opens on a catalogue and a mask is typed into it. A 1 ms timer runs throughout; the
// longest time between two of its ticks is the longest stall a user would feel.
//
//   ui_stall LIST CATALOGUE
//
// Prints the longest stall of each step and then "longest stall MS ms".
#include "browser/gui/infofileform.h"
#include "catalog/catalog.h"
#include "catalog/gui/catalogform.h"
#include "catalog/nameindex.h"
#include "windowdrive.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The ticks of a 1 ms timer: the longest gap between two, for the step that runs.
class StallWatch {
public:
    StallWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }
    // Ends the step that ran: its longest stall is printed and kept for the whole run.
    void step(const char* name) {
        tick();
        std::printf("%-40s longest stall %lld ms\n", name, static_cast<long long>(m_step));
        m_longest = std::max(m_longest, m_step);
        m_step = 0;
    }
    qint64 longest() const { return m_longest; }

private:
    void tick() {
        const qint64 now = m_clock.elapsed();
        m_step = std::max(m_step, now - m_last - 1);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_step = 0, m_longest = 0;
};

// Runs the event loop for `ms`, or until `done` says so (then at most `ms`).
template <class Done> void pump(int ms, Done done) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}
void pump(int ms) {
    pump(ms, [] { return false; });
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ui_stall LIST CATALOGUE\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString list = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString catalogue = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    if (!QFileInfo::exists(list) || !QFileInfo::exists(catalogue)) {
        std::fprintf(stderr, "ui_stall: no list or no catalogue\n");
        return 1;
    }
    // The catalogue window reads the user's catalogue: here a link to the one given, in a data
    // folder of this run (its name index is made there, beside the link).
    QTemporaryDir data;
    QDir(data.path()).mkpath("fentaro-light");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString link = QString::fromStdString(kx::catalog::defaultCatalogPath());
    if (!QFile::link(catalogue, link)) {
        std::fprintf(stderr, "ui_stall: cannot link the catalogue at %s\n", qPrintable(link));
        return 1;
    }
    const QString names =
        QString::fromStdString(kx::catalog::nameIndexPath(catalogue.toStdString()));
    if (QFileInfo::exists(names)) QFile::copy(names, link + ".names");

    QApplication app(argc, argv);
    auto dialogs = std::make_unique<kxbench::FixedDialogs>();
    kxbench::FixedDialogs* d = dialogs.get();
    kx::TInfoFileForm form(QStringList(), std::move(dialogs));
    StallWatch watch;
    form.show();
    pump(300);
    watch.step("main window shown");

    d->file = list;
    form.spbtOpenClick(form.spbtOpen);
    pump(120000, [&] { return !form.busy(); });
    pump(300);
    watch.step("list opened");

    form.treemapClick();
    pump(3000);
    watch.step("space window: treemap");
    form.typesClick();
    pump(3000);
    watch.step("space window: types");
    form.largestClick();
    pump(3000);
    watch.step("space window: largest files");

    form.catalogClick();
    kx::TCatalogForm* catalogForm = form.catalogForm();
    pump(20);
    watch.step("catalogue window: made and shown");
    pump(120000, [&] { return !catalogForm->indexing(); });
    pump(300);
    watch.step("catalogue window: index made ready");
    for (const char c : std::string("datqwe8rtyui")) {
        kxbench::typeKey(catalogForm->fields->ledMask, c);
        pump(120);
    }
    pump(60000, [&] { return !catalogForm->searching(); });
    pump(300);
    watch.step("catalogue window: typing");

    std::printf("longest stall %lld ms\n", static_cast<long long>(watch.longest()));
    return 0;
}
