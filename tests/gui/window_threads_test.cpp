// The window when its job's thread cannot start: this test program puts its own pthread_create in
// front of the C library's, so that starting a thread fails with EAGAIN while a test forbids it.
// The command then says why, nothing it showed for the job stays, and the window stays usable.
#include "window_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>

namespace {
std::atomic<bool> threadsRefused{false};
} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
    if (threadsRefused) return EAGAIN;
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    return real(thread, attr, start, arg);
}

namespace {

using namespace kxtest;

TEST(WindowThreads, AnOpenWhoseThreadCannotStartSaysSoAndLeavesTheWindowUsable) {
    QTemporaryDir dir;
    const QString path = writeList(dir, "a.kx");
    Window w = makeWindow();

    threadsRefused = true;
    w.dialogs->openFiles.push_back(path);
    w->spbtOpen->click(); // the command as the button runs it
    threadsRefused = false;

    EXPECT_FALSE(w->busy());
    EXPECT_EQ(w->root(), nullptr);
    ASSERT_FALSE(w.dialogs->messages.empty());
    EXPECT_TRUE(w.dialogs->lastMessage().contains(QString::fromUtf8("Не удалось запустить фоновую задачу")))
        << w.dialogs->lastMessage().toStdString();
    // The busy panel went with the job that never ran.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top != w.form.get() && top->isVisible() &&
                     top->inherits("kx::ui::TOpenSaveForm"))
            << top->metaObject()->className();

    openThroughDialog(w, path);
    ASSERT_NE(w->root(), nullptr);
    EXPECT_EQ(rowCaptions(*w.form).size(), 4);
}

} // namespace
