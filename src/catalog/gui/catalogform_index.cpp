// The catalogue window's name index, made ready as a job of its own (with its progress bar and
// Cancel) before a search is answered.
#include "catalog/gui/catalogform.h"

#include "catalog/catalog.h"

#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>

#include <utility>

namespace kx {

void TCatalogForm::prepareIndex() {
    if (!QFileInfo::exists(QFile::decodeName(m_db.c_str()))) return;
    if (m_indexJob->busy()) {
        m_indexAgain = true;
        return;
    }
    m_indexAgain = false;
    pbIndex->setValue(0);
    ui::JobRunner* job = m_indexJob;
    // The job's own connection; its Cancel stops SQLite's reads as well as the writing.
    job->run(
        [db = m_db, job] {
            const auto catalog = catalog::Catalog::open(db, catalog::OpenMode::existing);
            catalog->stopWhen([job] { return job->cancelled(); });
            return catalog->prepareSearch([job](std::uint64_t done, std::uint64_t total) {
                job->report(done, total);
                return !job->cancelled();
            });
        },
        [this](ui::JobOutcome<bool>& outcome) {
            const bool cancelled = m_indexJob->cancelled();
            try {
                outcome.get();
            } catch (const Error& e) {
                if (!cancelled) return indexFailed(e);
            } catch (const std::exception& e) {
                if (!cancelled) return indexFailed(Error(ErrorCode::other, {}, 0, e.what()));
            }
            indexReady(cancelled);
        });
}

void TCatalogForm::indexReady(bool cancelled) {
    if (m_indexAgain && !cancelled) {
        prepareIndex();
        return;
    }
    pbIndex->hide();
    btCancelIndex->hide();
    const std::optional<Waiting> waiting = std::exchange(m_waiting, std::nullopt);
    if (!waiting) return;
    if (!cancelled) {
        search(waiting->filter, waiting->told);
        return;
    }
    // Cancelled: the search that waited is given up; the next key asks for the index again.
    rows->setRows({});
    m_state = State::none;
    showCount();
}

void TCatalogForm::indexFailed(const Error& e) {
    m_indexAgain = false;
    pbIndex->hide();
    btCancelIndex->hide();
    const std::optional<Waiting> waiting = std::exchange(m_waiting, std::nullopt);
    showProblem(QString());
    if (m_failed) m_failed(e, waiting && waiting->told);
}

} // namespace kx
