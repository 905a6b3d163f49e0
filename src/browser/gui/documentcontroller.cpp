// The main window's document: open, save, undo and redo, and the questions.
#include "browser/gui/documentcontroller.h"

#include "browser/gui/windowcontext.h"
#include "listfile/listfile.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QThread>

#include <utility>

namespace kx {

namespace {

// The viewer's own settings (on Linux ~/.config/fentaro/fentaro-light.conf).
const QString kSettingsOrganisation = QStringLiteral("fentaro");
const QString kSettingsApplication = QStringLiteral("fentaro-light");
const QString kLastOpenFolder = QStringLiteral("open/lastFolder");

QString rememberedOpenFolder() {
    const QSettings settings(kSettingsOrganisation, kSettingsApplication);
    const QString folder = settings.value(kLastOpenFolder).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void rememberOpenFolder(const QString& folder) {
    QSettings settings(kSettingsOrganisation, kSettingsApplication);
    settings.setValue(kLastOpenFolder, folder);
}

} // namespace

DocumentController::DocumentController(WindowContext& context) : m_c(context) {
    using K = QKeySequence;
    openAction = m_c.command(ui::Cap::open, {K(Qt::CTRL | Qt::Key_O)}, [this] { open(true); });
    saveAction = m_c.command(
        ui::Cap::save, {K(Qt::CTRL | Qt::Key_S)}, [this] { save(); }, true);
    undoAction = m_c.command(
        ui::Cap::undo, {K(Qt::CTRL | Qt::Key_Z)}, [this] { undoClick(); }, true);
    redoAction = m_c.command(
        ui::Cap::redo, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), K(Qt::CTRL | Qt::Key_Y)},
        [this] { redoClick(); }, true);
}

void DocumentController::undoClick() {
    if (m_c.document() && !m_c.readOnly()) m_c.document()->undo();
}

void DocumentController::redoClick() {
    if (m_c.document() && !m_c.readOnly()) m_c.document()->redo();
}

// ---------------------------------------------------------------- questions

bool DocumentController::settleUnsavedChanges(std::function<void()> afterSave) {
    if (!m_c.root() || !m_c.document()->modified()) return true;
    const ui::StringTables& t = m_c.tables();
    switch (m_c.dialogs().question(&m_c.window(), t.message(ui::Msg::questionTitle),
                                   t.message(ui::Msg::saveChanges), true)) {
    case UserDialogs::Answer::Yes:
        save(std::move(afterSave));
        return false;
    case UserDialogs::Answer::No:
        return true;
    case UserDialogs::Answer::Cancel:
        break;
    }
    return false;
}

void DocumentController::whenSettled(std::function<void()> go) {
    if (settleUnsavedChanges(go)) go();
}

bool DocumentController::closeQuery() {
    return settleUnsavedChanges([this] { m_c.window().close(); });
}

// ---------------------------------------------------------------- open

void DocumentController::openOnFirstShow(const QString& path) {
    m_openFromCommandLine = true;
    m_commandLineFile = path;
}

void DocumentController::open(bool loadingText) {
    // A dropped or command-line file is taken now, once, whatever the question's answer.
    const bool fromCommandLine = std::exchange(m_openFromCommandLine, false);
    QString given;
    if (fromCommandLine)
        given = m_commandLineFile;
    else if (std::exchange(m_openDropped, false))
        given = m_droppedFile;
    // Unsaved marks and comments are never dropped without asking; asked first, so that Cancel
    // leaves everything as it was.
    whenSettled([this, loadingText, given, fromCommandLine] {
        chooseAndOpen(loadingText, given, fromCommandLine);
    });
}

void DocumentController::chooseAndOpen(bool loadingText, QString chosen, bool fromCommandLine) {
    if (!fromCommandLine) {
        emit aboutToChoose();
        if (chosen.isEmpty()) {
            // The open list's folder (while it is there: the catalogue's copy of a list may be
            // shown while its disk is away), else the folder the dialog was last left in.
            const QString& listFile = m_c.listFilePath();
            QString dir = listFile.isEmpty() ? QString() : QFileInfo(listFile).absolutePath();
            if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = rememberedOpenFolder();
            const ui::StringTables& t = m_c.tables();
            chosen =
                m_c.dialogs().getOpenFileName(&m_c.window(), t.caption(ui::Cap::open), dir,
                                              qtFileFilter(t.caption(ui::Cap::listFileFilter)));
            if (chosen.isEmpty()) return;
            rememberOpenFolder(QFileInfo(chosen).absolutePath());
        }
    }
    openFile(chosen, loadingText);
}

bool DocumentController::openDropped(const QStringList& paths) {
    for (const QString& p : paths) {
        const QString name = QFileInfo(p).fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || name.mid(dot) != QLatin1String(".kx")) continue;
        m_openDropped = true;
        m_droppedFile = p;
        open(false);
        return true;
    }
    return false;
}

void DocumentController::openFile(const QString& chosen, bool loadingText,
                                  std::function<void()> then) {
    const std::string path = localPath(chosen);
    const QString panelText = loadingText ? m_c.tables().caption(ui::Cap::loadingData) : QString();
    // The list is read whole on the worker thread; the one open so far stays, as it is, until
    // the new one has been read.
    QThread* home = m_c.thread();
    m_c.run(
        JobView::panel, panelText,
        [path, home] {
            std::unique_ptr<Document> doc = Document::open(path);
            doc->moveToThread(home); // it lives with the window from now on
            return doc;
        },
        [this, chosen, then](bool, auto& outcome) {
            std::unique_ptr<Document> doc;
            try {
                doc = std::move(outcome.get());
            } catch (const Error& e) {
                openFailed(e, chosen);
                return;
            }
            m_c.replaceList(std::move(doc), chosen, false);
            if (then) then();
        });
}

void DocumentController::openFailed(const Error& e, const QString& chosen) {
    // An archive that cannot be unpacked leaves the open list as it was. A list that unpacks but
    // cannot be loaded has taken the place of the old one, which is closed.
    if (e.code() == ErrorCode::brokenList) m_c.replaceList(nullptr, chosen, false);
    const ui::StringTables& t = m_c.tables();
    QString text = m_c.errorMessage(e);
    if (e.code() != ErrorCode::emptyList && e.code() != ErrorCode::brokenList &&
        e.code() != ErrorCode::pathTooLong)
        text = t.message(ui::Msg::unpackFailed) + QStringLiteral(" - ") + text +
               QStringLiteral(" - ") + chosen;
    // A list damaged by a save cut short: the whole new list is beside it.
    if (const std::optional<std::string> kept = keptSaveAfterDamage(e.code(), localPath(chosen)))
        text += QStringLiteral(" - ") +
                t.message(ui::Msg::keptSave).arg(QFile::decodeName(kept->c_str()));
    m_c.showMessage(text, UserDialogs::Icon::Error);
}

// ---------------------------------------------------------------- save

bool DocumentController::save(std::function<void()> afterSave) {
    if (m_c.readOnly()) return false; // the catalogue's copy has no file of its own to write
    if (!m_c.root()) {
        m_c.showMessage(m_c.tables().message(ui::Msg::nothingToSave));
        return false;
    }
    saveOnce(false, std::move(afterSave));
    return true;
}

void DocumentController::saveOnce(bool overwriteChanged, std::function<void()> afterSave) {
    Document* doc = m_c.document();
    const Progress progress = m_c.progressCallback();
    auto busyCursor = std::make_shared<bool>(false);
    QObject* home = this;
    m_c.run(
        JobView::progressWindow, m_c.tables().message(ui::Msg::saveProgress),
        [doc, progress, overwriteChanged, busyCursor, home] {
            // The packing cannot report its progress: the busy cursor tells it runs.
            const auto beforePack = [busyCursor, home] {
                QMetaObject::invokeMethod(
                    home,
                    [busyCursor] {
                        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
                        *busyCursor = true;
                    },
                    Qt::QueuedConnection);
            };
            return doc->save(progress, beforePack, overwriteChanged);
        },
        [this, overwriteChanged, busyCursor, afterSave](bool, auto& outcome) {
            if (*busyCursor) QGuiApplication::restoreOverrideCursor();
            const ui::StringTables& t = m_c.tables();
            bool complete = false;
            bool changedOnDisk = false;
            QString failure;
            try {
                complete = outcome.get();
            } catch (const Error& e) {
                changedOnDisk = e.code() == ErrorCode::changedOnDisk;
                failure = m_c.errorMessage(e);
            } catch (const std::exception&) {
                failure = t.message(ui::Msg::unexpectedError);
            }
            // A list changed on disk since it was read is overwritten only when the user says so.
            if (changedOnDisk && !overwriteChanged) {
                if (m_c.dialogs().question(&m_c.window(), t.message(ui::Msg::questionTitle),
                                           t.message(ui::Msg::overwriteChanged),
                                           false) == UserDialogs::Answer::Yes) {
                    saveOnce(true, afterSave);
                    return;
                }
            } else if (!failure.isEmpty()) {
                m_c.showMessage(t.message(ui::Msg::saveFailed) + QStringLiteral(" - ") + failure,
                                UserDialogs::Icon::Error);
            } else if (!complete) {
                m_c.showMessage(t.message(ui::Msg::saveCancelled));
            }
            const bool written = complete && failure.isEmpty();
            emit saveEnded(written);
            if (written) emit listWritten(afterSave);
        });
}

} // namespace kx
