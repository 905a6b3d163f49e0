// The main window and where the space goes: the space window over the folder the main window
// shows (it follows that folder, a click selects the Entry there, a double-click on a folder
// shows it), its export as PNG and SVG, and a second space window over the whole catalogue.
#pragma once

#include "browser/gui/spaceform.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class QAction;

namespace kx {

class SubtreeBytes;
class WindowContext;

class SpaceController : public QObject {
    Q_OBJECT
public:
    explicit SpaceController(WindowContext& context);
    ~SpaceController() override;

    QAction *treemapAction = nullptr, *typesAction = nullptr, *largestAction = nullptr;

    // The commands: the window on one of its tabs, beside the main window.
    void showClick(TSpaceForm::Tab tab);
    // The main window shows another folder: the window follows it.
    void folderShown();
    TSpaceForm* spaceForm() const { return m_form; }

    // The window over every list of the catalogue, beside the catalogue window.
    void showCatalogue(QWidget* beside);
    TSpaceForm* catalogueForm() const { return m_catalogueForm; }

signals:
    // What the space windows ask of the other parts of the window.
    void showEntry(const Entry* e);
    void openFolder(const Entry* folder);
    void back();
    void up();
    void browseList(std::int64_t listId);
    void openList(const std::string& listPath, std::uint32_t ord);

private:
    // The list's marks or comments changed.
    void listChanged();
    // The list is about to go: nothing of it may stay.
    void forgetList();
    void applyTexts();
    TSpaceForm* makeForm(QWidget* parent);
    // The form's handlers, with the save and the guard every form shares.
    void setHandlers(TSpaceForm& form, TSpaceForm::Handlers h);
    void save(TSpaceForm& form, bool svg);
    // The windows' jobs, run on the job runner one after another as it is free.
    void queueJob(TSpaceForm::JobKind kind, TSpaceForm::Job job);
    void runQueued();
    void reveal(const Entry* e);

    WindowContext& m_c;
    TSpaceForm* m_form = nullptr;
    TSpaceForm* m_catalogueForm = nullptr;
    // The bytes of every subtree of the open list, made by the first job that needs them.
    std::shared_ptr<SubtreeBytes> m_bytes;
    struct Queued {
        TSpaceForm::JobKind kind;
        TSpaceForm::Job job;
    };
    std::deque<Queued> m_queued;
    bool m_revealing = false; // a click of the window moves the main window: not followed
};

} // namespace kx
