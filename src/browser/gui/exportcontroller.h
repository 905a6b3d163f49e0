// The main window's output: the list as text or CSV, the shown rows on the default printer, and
// the paths of the selected rows on the clipboard. Each long one runs on the job runner behind
// its progress window.
#pragma once

#include "output/exportfile.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QAction;

namespace kx {

class WindowContext;

class ExportController : public QObject {
    Q_OBJECT
public:
    explicit ExportController(WindowContext& context);

    QAction *exportTextAction = nullptr, *printAction = nullptr, *exportCsvAction = nullptr,
            *copyPathsAction = nullptr;

    void saveTextClick();
    // Ctrl+Shift+E: the shown rows (in their shown order) or the whole list as a CSV file.
    void saveCsvClick();
    void printClick();
    // Ctrl+C: the whole paths of the selected rows in the root's style, one a line.
    void copyPathsClick();

private:
    // Asks for the export's file (proposed: the list's name with `extension`, beside it) and
    // whether to replace it; the empty text when the user cancels.
    QString chooseExportFile(const QString& title, const QString& filter, const QString& extension);
    // Runs an export or a print job behind the progress window and tells, without a path, the
    // error that ends it.
    void runAndTell(const QString& caption, std::function<bool()> work);
    void print(const QStringList& lines, int pages);

    WindowContext& m_c;
};

} // namespace kx
