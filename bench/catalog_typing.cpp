// The catalogue window's search as you type, keystroke by keystroke: the window on a catalogue,
// letters typed into its mask one every 120 ms (as a person types), then a pause; for each key,
// how long until the window showed the first rows or the count of that key's search.
//
//   catalog_typing CATALOGUE [LETTERS]
//
// Prints "key N: answered in MS ms" or "key N: unanswered" per key (a key is unanswered when the
// next key came first, or nothing came within the pause after the last).
#include "catalog/gui/catalogform.h"
#include "support/strings.h"
#include "windowdrive.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kKeyGapMs = 120;
constexpr int kPauseMs = 2000;

// Runs the event loop until `ms` have passed since `since`.
void pumpUntil(const QElapsedTimer& clock, qint64 ms) {
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                        int(std::max<qint64>(1, ms - clock.elapsed())));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: catalog_typing CATALOGUE [LETTERS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string db =
        QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath().toStdString();
    const std::string letters = argc > 2 ? argv[2] : "datqwe8rtyui";
    if (!QFileInfo::exists(QString::fromStdString(db))) {
        std::fprintf(stderr, "catalog_typing: no catalogue at %s\n", db.c_str());
        return 1;
    }

    kx::ui::StringTables tables;
    kx::ui::buildStringTables(tables);
    kx::TCatalogForm form;
    form.applyTexts(tables);
    form.setCatalogPath(db);

    QElapsedTimer clock;
    clock.start();
    // The key whose search is the newest, and when each key was typed and answered.
    std::size_t current = 0;
    std::vector<qint64> typed(letters.size(), -1), answered(letters.size(), -1);
    QObject::connect(&form, &kx::TCatalogForm::answered, &form, [&] {
        if (current > 0 && answered[current - 1] < 0)
            answered[current - 1] = clock.elapsed() - typed[current - 1];
    });
    // The window opens as the user opens it (its name index made ready from here on), and the
    // typing starts at once.
    form.show();
    const qint64 shown = clock.elapsed();
    for (std::size_t k = 0; k < letters.size(); ++k) {
        pumpUntil(clock, shown + qint64(k) * kKeyGapMs);
        typed[k] = clock.elapsed();
        current = k + 1;
        kxbench::typeKey(form.fields->ledMask, letters[k]);
    }
    pumpUntil(clock, typed.back() + kPauseMs);
    while (form.searching() && clock.elapsed() < typed.back() + 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    for (std::size_t k = 0; k < letters.size(); ++k) {
        if (answered[k] >= 0)
            std::printf("key %zu: answered in %lld ms\n", k + 1,
                        static_cast<long long>(answered[k]));
        else
            std::printf("key %zu: unanswered\n", k + 1);
    }
    std::printf("mask \"%s\": %d rows shown\n", letters.c_str(), form.rows->rowCount());
    return 0;
}
