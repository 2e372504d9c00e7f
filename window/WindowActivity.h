#pragma once
// What the main window is in the middle of, and whether it is on its way out.
//
// A scan, a save and the idle pass's slide-in all pump messages while they run, so a click, the
// link timer or the pilot's close can arrive inside them. The window may delete itself on
// closing, and it must outlive whatever is running: a close asked meanwhile is put off until the
// last running task has ended, and then carried out by the callback given here. Each handler asks
// this one object whether it may start, instead of a flag of its own per task.
//
// Tasks start and end on the window's thread only. isClosing() may be read from any thread: the
// receive thread stops waiting for the window once it is going away.

#include <atomic>
#include <functional>

namespace gyvar {

class WindowActivity {
public:
    enum class Task : unsigned {
        Scan = 1u << 0,
        Save = 1u << 1,
        IdlePass = 1u << 2,
    };

    // Marks a task as running for as long as it lives, or until end().
    class Running {
    public:
        Running() = default;
        Running(Running&& other) noexcept;
        Running& operator=(Running&&) = delete;
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        ~Running() { end(); }

        // False when the task was refused: it was already running.
        explicit operator bool() const { return owner_ != nullptr; }
        // The task is over; a close put off meanwhile goes ahead when nothing else runs.
        void end();

    private:
        friend class WindowActivity;
        Running(WindowActivity* owner, Task task) : owner_(owner), task_(task) {}
        WindowActivity* owner_ = nullptr;
        Task task_ = Task::Scan;
    };

    // `closeLater` is called when a task ends after a close was asked and no task runs any more.
    explicit WindowActivity(std::function<void()> closeLater = {});

    // Starts `task`; an empty Running when the same task is already running (a pumped message
    // that would start it a second time inside itself).
    [[nodiscard]] Running start(Task task);

    bool isRunning(Task task) const { return (running_ & bit(task)) != 0; }
    bool isAnyRunning() const { return running_ != 0; }

    // The window's first showing (or activation) is the cue for the automatic scan: true exactly
    // once.
    bool takeFirstShowing();

    // Asks the window to close. True when the close may go ahead now; false when a task is running,
    // in which case closeLater is called once the last one has ended.
    bool requestClose();
    bool isClosing() const { return closing_.load(); }

private:
    static constexpr unsigned bit(Task task) { return static_cast<unsigned>(task); }
    void finish(Task task);

    std::function<void()> closeLater_;
    unsigned running_ = 0;
    bool shown_ = false;
    std::atomic<bool> closing_{false};
};

} // namespace gyvar
