/*
 * input_player.h - the acting lines of a scenario, played as a user's
 * input.  An action becomes a series of single input events (a key going
 * down, a button coming up, one typed character); each event is fed in at
 * one WaitForInput, so the program handles it, and repaints, before the
 * next arrives, and an event goes where the program's focus is by then.
 * Targets are found on the screen through the public API at the moment
 * they are needed.
 *
 * Not done: double clicks, dragging, the mouse wheel and scroll bars (a
 * row out of view is brought into view with LVM_ENSUREVISIBLE, as UI
 * automation scrolls an item into view), selecting text with the mouse.
 */
#ifndef WCE_DRIVER_INPUT_PLAYER_H
#define WCE_DRIVER_INPUT_PLAYER_H

#include "scenario/scenario.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wce::driver
{

class InputPlayer
{
  public:
    // Each plans an action; the error when it cannot be planned.
    std::optional<std::string> BeginType(Field field, const std::u16string &text);
    std::optional<std::string> BeginPress(Button button);
    std::optional<std::string> BeginKey(const KeyChord &chord);
    enum class RowPart { Text, CheckBox };
    std::optional<std::string> BeginRow(long row, RowPart part);
    std::optional<std::string> BeginClose();
    // The wheel over the focused window; a part of the host list's scroll
    // bar clicked, or its thumb dragged, where the list says the parts are.
    std::optional<std::string> BeginWheel(long notches);
    std::optional<std::string> BeginScroll(ScrollPart which);
    // `lines` receives the message box it answers.
    std::optional<std::string> BeginAnswer(std::vector<std::string> &lines);

    bool Busy() const { return !m_tasks.empty(); }

    // Runs the action on until it has fed in one input event (*fed true)
    // or has nothing left to do (*fed false).
    std::optional<std::string> FeedNext(bool *fed);

  private:
    // A task feeds in at most one event, or queues further tasks.
    using Task = std::function<std::optional<std::string>()>;

    void Then(Task task) { m_tasks.push_back(std::move(task)); }
    void First(std::vector<Task> tasks);

    void Click(POINT point);
    void MoveTo(POINT point, DWORD buttons);
    void Press(const KeyChord &chord);
    void TypeText(const std::u16string &text);

    Task Event(std::function<void()> feed);

    std::deque<Task> m_tasks;
    bool m_fed = false;
};

} // namespace wce::driver

#endif
