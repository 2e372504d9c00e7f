/*
 * running_ holds one bit per Task. start() sets the bit and returns a Running whose end or
 * destruction clears it through finish(). When the last bit clears after requestClose(),
 * closeLater_ runs.
 */
#include "window/WindowActivity.h"

#include <utility>

namespace gyvar {

WindowActivity::Running::Running(Running&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), task_(other.task_)
{
}

void WindowActivity::Running::end()
{
    // Taking the owner out makes end() run once: a later call or the destructor does nothing.
    if (WindowActivity* owner = std::exchange(owner_, nullptr)) owner->finish(task_);
}

WindowActivity::WindowActivity(std::function<void()> closeLater) : closeLater_(std::move(closeLater)) {}

WindowActivity::Running WindowActivity::start(Task task)
{
    if (isRunning(task)) return {};
    running_ |= bit(task);
    return Running(this, task);
}

void WindowActivity::finish(Task task)
{
    running_ &= ~bit(task);
    // For example, with Scan and Save running and a close asked, ending Scan leaves Save's bit and
    // nothing happens; ending Save brings running_ to 0 and calls closeLater_.
    if (running_ == 0 && closing_ && closeLater_) closeLater_();
}

bool WindowActivity::takeFirstShowing() { return !std::exchange(shown_, true); }

bool WindowActivity::requestClose()
{
    closing_ = true;
    return running_ == 0;
}

} // namespace gyvar
