// The real dialogs, message boxes and desktop calls behind UserDialogs.
#include "browser/gui/userdialogs.h"

#include "output/gui/printersurface.h"
#include "support/strings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>

namespace kx {

// Each file method hands its arguments straight to the static QFileDialog call, so a test double
// can replace it.
QString UserDialogs::getOpenFileName(QWidget* parent, const QString& title, const QString& dir,
                                     const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QStringList UserDialogs::getOpenFileNames(QWidget* parent, const QString& title, const QString& dir,
                                          const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, dir, filter);
}

QString UserDialogs::getExistingDirectory(QWidget* parent, const QString& title,
                                          const QString& dir) {
    return QFileDialog::getExistingDirectory(parent, title, dir);
}

QString UserDialogs::getSaveFileName(QWidget* parent, const QString& title, const QString& proposed,
                                     const QString& filter) {
    // The replace question is the caller's own.
    return QFileDialog::getSaveFileName(parent, title, proposed, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void fitTitle(QMessageBox& box) {
    // The box fixes its own size when it shows, from its layout's minimum: a spacer as wide as
    // the title makes that minimum. The title bar's buttons take about a line's height each.
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    // For example, a title 200 px wide in a font 16 px high needs 200 + 4×16 + 24 = 288 px.
    const int width = title.horizontalAdvance(box.windowTitle()) + 4 * title.height() + 24;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) {
        // A box whose layout is not a grid gets a minimum width instead of a spacer.
        box.setMinimumWidth(width);
        return;
    }
    // The spacer goes in a new last row that spans every column. Its height is 0 and fixed, so it
    // widens the box without making it taller.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

UserDialogs::Answer UserDialogs::question(QWidget* parent, const QString& caption,
                                          const QString& text, bool withCancel) {
    QMessageBox box(QMessageBox::NoIcon, caption, text,
                    withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                               : QMessageBox::Yes | QMessageBox::No,
                    parent);
    fitTitle(box);
    // Enter answers Yes. Escape maps to Cancel only when Cancel is offered.
    box.setDefaultButton(QMessageBox::Yes);
    if (withCancel) box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Any other result, such as a close with no Cancel button, counts as Cancel when Cancel is
        // offered and as No otherwise.
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

int UserDialogs::choose(QWidget* parent, const QString& caption, const QString& text,
                        const QStringList& options) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::NoButton, parent);
    fitTitle(box);
    QList<QAbstractButton*> buttons;
    // Every button but the last takes the accept role; the last takes the reject role, so Escape
    // and the close box land on it. For {"Save", "Discard", "Back"}, "Back" is the reject button.
    for (qsizetype i = 0; i < options.size(); ++i)
        buttons << box.addButton(options[i], i + 1 < options.size() ? QMessageBox::AcceptRole
                                                                    : QMessageBox::RejectRole);
    if (!buttons.isEmpty()) {
        // The first option is the default. qobject_cast gives null if the button is not a
        // QPushButton.
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
        box.setEscapeButton(buttons.last());
    }
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    // If no option's button was clicked, the result is the last index. With no options, that is
    // size - 1, which is -1.
    return int(chosen < 0 ? options.size() - 1 : chosen);
}

void UserDialogs::message(QWidget* parent, Icon icon, const QString& caption, const QString& text) {
    // Icon::None and any other value show no icon.
    const QMessageBox::Icon boxIcon = icon == Icon::Error         ? QMessageBox::Critical
                                      : icon == Icon::Information ? QMessageBox::Information
                                                                  : QMessageBox::NoIcon;
    // An empty caption is replaced by the application's title.
    QMessageBox box(boxIcon, caption.isEmpty() ? ui::applicationTitle() : caption, text,
                    QMessageBox::Ok, parent);
    fitTitle(box);
    // The stay-on-top flag is set before exec, and raise() with activateWindow() brings the box to
    // the front when it opens.
    if (icon == Icon::Error) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.raise();
    box.activateWindow();
    box.exec();
}

int UserDialogs::execDialog(QDialog& dialog) {
    return dialog.exec();
}

void UserDialogs::popupMenu(QMenu& menu, const QPoint& globalPos) {
    menu.exec(globalPos);
}

bool UserDialogs::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool UserDialogs::hasDefaultPrinter() {
    return out::hasDefaultPrinter();
}

int UserDialogs::pageCountOnDefaultPrinter(const QStringList& lines) {
    return out::pageCountOnDefaultPrinter(lines);
}

bool UserDialogs::printOnDefaultPrinter(const QStringList& lines, const QString& jobName,
                                        const Progress& progress) {
    return out::printOnDefaultPrinter(lines, jobName, progress);
}

// For example, "Texts|*.txt;*.lst|All (*.*)|*.*" becomes "Texts (*.txt *.lst);;All (*.*)".
QString qtFileFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in description/pattern pairs, so a description left without a pattern at the
    // end is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        // Qt separates the patterns within one filter with spaces, not semicolons.
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already shows its pattern keeps it once.
        if (parts[i].contains(QLatin1Char('(')))
            filters << parts[i].left(parts[i].indexOf(QLatin1Char('('))).trimmed() +
                           QStringLiteral(" (") + pattern + QLatin1Char(')');
        else
            filters << parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    // Qt separates filters with ";;".
    return filters.join(QStringLiteral(";;"));
}

} // namespace kx
