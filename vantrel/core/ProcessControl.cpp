#include "ProcessControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vantrel {
namespace {

QString programOf(qint64 pid) {
  QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
  // A program whose file was replaced while it runs still counts as that file.
  const QString deleted = QStringLiteral(" (deleted)");
  if (target.endsWith(deleted)) target.chop(deleted.size());
  return target;
}

bool ownedByUs(qint64 pid) {
  struct stat info {};
  return ::stat(QStringLiteral("/proc/%1").arg(pid).toLatin1().constData(), &info) == 0 && info.st_uid == ::geteuid();
}

void signalAll(const QList<qint64>& pids, int signal) {
  for (qint64 pid : pids)
    if (!processEnded(pid)) ::kill(static_cast<pid_t>(pid), signal);
}

qint64 peerPid(QLocalSocket& socket) {
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
    return -1;
  return credentials.pid;
}

}  // namespace

QList<qint64> processesOfProgram(const QString& programPath) {
  QList<qint64> found;
  const QString wanted = QFileInfo(programPath).canonicalFilePath();
  if (wanted.isEmpty()) return found;
  const qint64 self = QCoreApplication::applicationPid();
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    if (!numeric || pid == self || processEnded(pid)) continue;
    if (programOf(pid) == wanted && ownedByUs(pid)) found << pid;
  }
  return found;
}

bool processEnded(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const int close = line.lastIndexOf(')');
  return close < 0 || line.mid(close + 2, 1) == "Z";
}

bool waitForEnd(const QList<qint64>& pids, int ms) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    bool all = true;
    for (qint64 pid : pids) all = all && processEnded(pid);
    if (all) return true;
    if (clock.elapsed() > ms) return false;
    QThread::msleep(20);
  }
}

QuitAnswer askToQuit(const QString& channelFolder, const QList<qint64>& pids, int answerMs) {
  // A bare name would be looked up in the shared temporary folder.
  if (channelFolder.isEmpty()) return QuitAnswer::NoAnswer;
  QLocalSocket socket;
  socket.connectToServer(QDir(channelFolder).filePath(QLatin1String(kProgramChannel)));
  if (!socket.waitForConnected(answerMs)) return QuitAnswer::NoAnswer;
  // Another program may hold the channel; only our own copy is asked.
  if (!pids.contains(peerPid(socket))) return QuitAnswer::NoAnswer;
  socket.write("quit\n");
  if (!socket.waitForBytesWritten(answerMs)) return QuitAnswer::NoAnswer;
  QByteArray answer;
  QElapsedTimer clock;
  clock.start();
  while (!answer.contains('\n') && clock.elapsed() < answerMs && socket.waitForReadyRead(answerMs))
    answer += socket.readAll();
  if (answer.startsWith("ok")) return QuitAnswer::Quitting;
  if (answer.startsWith("busy")) return QuitAnswer::Busy;
  return QuitAnswer::NoAnswer;
}

StopResult stopProgram(const QString& programPath, const QString& channelFolder, const StopTimes& times) {
  const QList<qint64> pids = processesOfProgram(programPath);
  if (pids.isEmpty()) return StopResult::Stopped;
  const QuitAnswer answer = askToQuit(channelFolder, pids, times.answerMs);
  if (answer == QuitAnswer::Busy) return StopResult::Busy;
  if (answer == QuitAnswer::Quitting && waitForEnd(pids, times.quitWaitMs)) return StopResult::Stopped;
  signalAll(pids, SIGTERM);
  if (waitForEnd(pids, times.termGraceMs)) return StopResult::Stopped;
  signalAll(pids, SIGKILL);
  return waitForEnd(pids, times.termGraceMs) ? StopResult::Stopped : StopResult::Failed;
}

bool startProgram(const QString& path, const QStringList& arguments, qint64* pid, QString* error) {
  std::vector<QByteArray> strings{QFile::encodeName(path)};
  for (const QString& argument : arguments) strings.push_back(argument.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());

  // The child reports a failed exec through a pipe that exec closes.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    *error = QStringLiteral("no pipe");
    return false;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    *error = QStringLiteral("cannot fork");
    return false;
  }
  if (child == 0) {
    ::setsid();
    if (::chdir(folder.constData()) != 0) {}
    ::execv(argv[0], argv.data());
    const int code = errno;
    if (::write(report[1], &code, sizeof code) < 0) {}
    ::_exit(127);
  }
  ::close(report[1]);
  int code = 0;
  ssize_t n;
  do n = ::read(report[0], &code, sizeof code);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n > 0) {
    ::waitpid(child, nullptr, 0);
    *error = QString::fromLocal8Bit(::strerror(code));
    return false;
  }
  *pid = child;
  return true;
}

bool startedWell(qint64 pid, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    int status = 0;
    const pid_t done = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return true;  // not our child to watch
    QThread::msleep(20);
  }
  return true;
}

bool answersVersion(const QString& path, int ms, QString* answer) {
  QProcess process;
  process.setProgram(path);
  process.setArguments({QStringLiteral("--version")});
  process.setWorkingDirectory(QFileInfo(path).absolutePath());
  process.start();
  if (!process.waitForStarted(ms)) return false;
  if (!process.waitForFinished(ms)) {
    process.kill();
    process.waitForFinished(1000);
    return false;
  }
  *answer = QString::fromLocal8Bit(process.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
         answer->startsWith(QStringLiteral("lexaro "));
}

}  // namespace vantrel
