// What the window benchmarks share: dialogs that answer without a person, and keys typed into a
// field as a person types them.
#pragma once

#include "browser/gui/userdialogs.h"

#include <QApplication>
#include <QKeyEvent>

namespace kxbench {

// Answers the Open dialog with one file and says nothing else.
class FixedDialogs : public kx::UserDialogs {
public:
    QString file;
    QString getOpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return file;
    }
    Answer question(QWidget*, const QString&, const QString&, bool) override { return Answer::No; }
    void message(QWidget*, Icon, const QString&, const QString&) override {}
};

// A key (a Latin letter, a digit, a sign) typed into a field: pressed and released.
inline void typeKey(QWidget* field, char c) {
    const QString text(QChar::fromLatin1(c));
    const int key = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : int(text[0].unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
}

} // namespace kxbench
