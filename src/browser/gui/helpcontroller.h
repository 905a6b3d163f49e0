// Help in the main window: the about window, the home page behind the logo, and the command
// window over every command of the window that has a name.
#pragma once

#include <QObject>

class QAction;

namespace kx {

class CommandWindow;
class WindowContext;
namespace ui {
class TAboutForm;
}

class HelpController : public QObject {
    Q_OBJECT
public:
    explicit HelpController(WindowContext& context);

    QAction *helpAction = nullptr, *commandsAction = nullptr;

    void spbtAboutClick();
    void spbtLinkBrelvikClick();
    // Ctrl+Shift+P or F1: the command window over every command of the window.
    void commandWindowClick();
    CommandWindow* commandWindow();
    // The about window of the program, made on demand when not given.
    void setAboutForm(ui::TAboutForm* form) { m_aboutForm = form; }

private:
    ui::TAboutForm* aboutForm();
    void applyTexts();

    WindowContext& m_c;
    ui::TAboutForm* m_aboutForm = nullptr;
    CommandWindow* m_commandWindow = nullptr;
};

} // namespace kx
