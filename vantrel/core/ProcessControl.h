#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vantrel {

// The running program's single-instance socket, inside the channel folder.
inline constexpr const char* kProgramChannel = "lexaro-instance";  // SingleInstance::kMarker

// Processes of this user whose program file is exactly `programPath` (by
// /proc/PID/exe, so a same-named program elsewhere never counts).
QList<qint64> processesOfProgram(const QString& programPath);

enum class QuitAnswer { Quitting, Busy, NoAnswer };

// Asks the program behind the channel to quit ("quit\n"; it answers "ok\n" or
// "busy\n"), but only when the socket's peer is one of `pids`.
QuitAnswer askToQuit(const QString& channelFolder, const QList<qint64>& pids, int answerMs);

// Gone, or a zombie waiting for its parent.
bool processEnded(qint64 pid);
// Waits up to `ms` for all of `pids` to end.
bool waitForEnd(const QList<qint64>& pids, int ms);

enum class StopResult { Stopped, Busy, Failed };

struct StopTimes {
  int answerMs = 3000;
  int quitWaitMs = 15000;
  int termGraceMs = 5000;
};

// Ends the running copies of `programPath`: asks first through the channel and
// waits; only when that does not end them, SIGTERM and, after the grace
// period, SIGKILL to exactly those processes. Busy when the program says so.
StopResult stopProgram(const QString& programPath, const QString& channelFolder, const StopTimes& times);

// Starts `path` in its own session without a shell; false with `error` when it
// cannot be executed. The caller may watch `pid` with startedWell().
bool startProgram(const QString& path, const QStringList& arguments, qint64* pid, QString* error);

// False when `pid` (a child started above) ends within `ms` with an error
// status or a signal; true when it runs on or ended with status 0.
bool startedWell(qint64 pid, int ms);

// Runs `path --version`; true when it answers within `ms` with status 0 and a
// first line beginning with "lexaro ". `answer` gets that line.
bool answersVersion(const QString& path, int ms, QString* answer);

}  // namespace vantrel
