#pragma once
// The check after a save as the pilot sees it. A save that ended normally is checked against the
// unit's next complete record: the session is asked from the event loop (the window stays usable
// meanwhile) until that record answers or the wait ends, and the result is worded in the window's
// language and handed to the window to show beside "Save ".

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "record/UnitRecord.h"
#include "session/SaveVerifier.h"

class QTimer;

namespace gyvar {

class LanguageFile;
class UnitSession;

class SaveCheckView : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> closing;                   // the window is going away: stop quietly
        std::function<void()> answerLost;                // the unit's answer will not come
        std::function<void(const QString&, bool)> show;  // the text, and whether it stays until dismissed
    };

    SaveCheckView(UnitSession& session, const LanguageFile& language, Hooks hooks, QObject* parent);

    // A check still waiting belongs to an earlier save: this one replaces it. `backupNote` is a
    // line saying no backup was written, or empty.
    void start(const UnitRecord& sent, bool razoMode, std::uint64_t recordsBefore, const QString& backupNote);
    void stop();
    bool isActive() const { return active_; }

    // The words for a check, with the backup note below them.
    QString text(const SaveCheck& check, const QString& backupNote) const;

private:
    void poll();
    void finish(const SaveCheck& check);

    UnitSession& session_;
    const LanguageFile& language_;
    Hooks hooks_;
    QTimer* timer_ = nullptr;
    bool active_ = false;
    UnitRecord sent_{};
    bool razoMode_ = false;
    std::uint64_t recordsBefore_ = 0;
    QString backupNote_;
    QElapsedTimer clock_;
};

} // namespace gyvar
