// Help in the main window: about, the home page and the command window.
#include "browser/gui/helpcontroller.h"

#include "browser/gui/commandwindow.h"
#include "browser/gui/windowcontext.h"
#include "support/gui/aboutform.h"

#include <QAction>
#include <QLineEdit>

namespace kx {

// Two commands are registered with the shared context. The help command (Ctrl+F1) opens the about
// window, and the commands command (Ctrl+Shift+P or F1) opens the command window.
HelpController::HelpController(WindowContext& context) : m_c(context) {
    using K = QKeySequence;
    helpAction = m_c.command(
        ui::Cap::help, {K(Qt::CTRL | Qt::Key_F1)}, [this] { spbtAboutClick(); }, false,
        ui::Hint::about);
    commandsAction =
        m_c.command(ui::Cap::commandsTitle, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_P), K(Qt::Key_F1)},
                    [this] { commandWindowClick(); });
    // Only windows that already exist follow a change of texts here; the ones made later get their
    // texts when they are made or shown.
    connect(&m_c, &WindowContext::textsChanged, this, &HelpController::applyTexts);
}

// Either window may not have been made yet, and a missing one is skipped.
void HelpController::applyTexts() {
    if (m_commandWindow) m_commandWindow->applyTexts(m_c.tables());
    if (m_aboutForm) m_aboutForm->applyTexts(m_c.tables());
}

// The window is made on first use with the main window as its parent and gets its texts once; a
// window handed in through setAboutForm is used as it is.
ui::TAboutForm* HelpController::aboutForm() {
    if (!m_aboutForm) {
        m_aboutForm = new ui::TAboutForm(&m_c.window());
        m_aboutForm->applyTexts(m_c.tables());
    }
    return m_aboutForm;
}

CommandWindow* HelpController::commandWindow() {
    // This window is made without texts; commandWindowClick applies them before each showing.
    if (!m_commandWindow) m_commandWindow = new CommandWindow(&m_c.window());
    return m_commandWindow;
}

void HelpController::commandWindowClick() {
    CommandWindow* window = commandWindow();
    // The texts and the list of commands are taken afresh on every opening, so commands added
    // since the last opening are listed.
    window->applyTexts(m_c.tables());
    window->showCommands(m_c.commands());
    window->show();
    window->raise();
    window->activateWindow();
    // Focus goes to the filter so that typing filters the commands at once.
    window->filterEdit->setFocus();
}

void HelpController::spbtAboutClick() {
    ui::TAboutForm* about = aboutForm();
    UserDialogs& dialogs = m_c.dialogs();
    // The opener and the message box are set again on each opening, and both go through the
    // context's dialogs.
    about->setUrlOpener([&dialogs](const QUrl& url) { return dialogs.openUrl(url); });
    about->setMessageBox([this](const QString& title, const QString& text) {
        m_c.dialogs().message(&m_c.window(), UserDialogs::Icon::None, title, text);
    });
    dialogs.execDialog(*about);
}

void HelpController::spbtLinkBrelvikClick() {
    ui::openWebAddress(
        &m_c.window(), m_c.tables().aboutText(ui::About::homeAddress), m_c.tables(),
        [this](const QUrl& url) { return m_c.dialogs().openUrl(url); },
        [this](const QString& title, const QString& text) {
            m_c.dialogs().message(&m_c.window(), UserDialogs::Icon::None, title, text);
        });
}

} // namespace kx
