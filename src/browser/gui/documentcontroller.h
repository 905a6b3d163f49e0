// The main window's document: open (dialog, command line, drop), save, undo and redo, the close
// question and the question about unsaved changes. The list is read and written on the job
// runner; the window shows it once it has been read.
#pragma once

#include "listfile/io/error.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QAction;

namespace kx {

class WindowContext;

class DocumentController : public QObject {
    Q_OBJECT
public:
    explicit DocumentController(WindowContext& context);

    QAction *openAction = nullptr, *saveAction = nullptr, *undoAction = nullptr,
            *redoAction = nullptr;

    // A list named on the command line: opened when the window first shows.
    void openOnFirstShow(const QString& path);
    bool openFromCommandLine() const { return m_openFromCommandLine; }
    // The Open command: the question about unsaved changes, the preparation of the views and
    // the dialog (or the dropped or command-line file), then the open. `loadingText`: the busy
    // panel says "Loading Data..." (the Open button asked).
    void open(bool loadingText);
    bool openDropped(const QStringList& paths);
    // Reads `chosen` behind the busy panel (saying "Loading Data..." when `loadingText`) and
    // shows it; `then` runs once it is shown. A failure is told.
    void openFile(const QString& chosen, bool loadingText, std::function<void()> then = {});
    // Runs `go` once the question about unsaved changes is settled: at once after No or when
    // there is nothing to ask, after the save on Yes, never on Cancel.
    void whenSettled(std::function<void()> go);
    void undoClick();
    void redoClick();

    // Starts the save behind its progress window; false when there is no list. saveEnded tells
    // how it went; `afterSave` runs once the list has been written in full (and the catalogue
    // refreshed).
    bool save(std::function<void()> afterSave = {});
    // The question about unsaved changes. True when the caller may go on at once (nothing to
    // ask, or No); on Yes the list is saved and `afterSave` runs once it has been written in full.
    bool settleUnsavedChanges(std::function<void()> afterSave);
    // The close question; true when the window may close now.
    bool closeQuery();

signals:
    // A save has ended: true when the list file was written in full.
    void saveEnded(bool written);
    // The list file has been written in full; `then` is to run once whatever follows a save
    // (the catalogue's refresh) has been done.
    void listWritten(std::function<void()> then);
    // The Open dialog is about to be shown: the views record where they are.
    void aboutToChoose();

private:
    void chooseAndOpen(bool loadingText, QString chosen, bool fromCommandLine);
    void openFailed(const Error& e, const QString& chosen);
    void saveOnce(bool overwriteChanged, std::function<void()> afterSave);

    WindowContext& m_c;
    bool m_openFromCommandLine = false;
    bool m_openDropped = false;
    QString m_commandLineFile;
    QString m_droppedFile; // the Open dialog's file name when a drop starts the open
};

} // namespace kx
