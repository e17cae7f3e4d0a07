/*
 * transcript.h - what a scenario run prints: every command echoed as
 * "> LINE", its output indented by two blanks, "  error: ..." for a step
 * that could not be carried out, and "exit CODE" once the program ended.
 * Each line is flushed at once, so nothing is lost or doubled when the
 * process forks or ends abruptly.
 */
#ifndef SCENARIO_TRANSCRIPT_H
#define SCENARIO_TRANSCRIPT_H

#include <cstdio>
#include <string>
#include <string_view>

namespace wce::driver
{

class Transcript
{
  public:
    explicit Transcript(std::FILE *out) : m_out(out) {}

    void Echo(std::string_view line);
    void Print(std::string_view text);
    void Error(std::string_view message);
    void Exit(int code);

    bool Failed() const { return m_failed; }

  private:
    void Write(std::string_view text);

    std::FILE *m_out;
    bool m_failed = false;
};

} // namespace wce::driver

#endif
