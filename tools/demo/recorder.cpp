// Recordings written with positioned writes: the current run's line is
// rewritten where it starts, so an abrupt end loses no finished turn.
#include "recorder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "script/recordedturns.h"
#include "toolfiles.h"

namespace {

// pwrite may take only part of the text, so the loop goes on from the first unwritten byte and
// restarts a call that a signal interrupted. A call that writes nothing counts as a failure; errno
// then holds the cause only if the call set one.
bool writeAt(int fd, const std::string& text, off_t offset)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote =
            pwrite(fd, text.data() + done, text.size() - done, offset + static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// errno 0 means that no call named a cause, as after a write of zero bytes; the message then
// speaks of an I/O error instead of "Success".
std::string failure(const ScriptRecording& recording)
{
    return recording.path + ": cannot write the recording: " + std::strerror(errno != 0 ? errno : EIO);
}

}   // namespace

bool openRecording(ScriptRecording* recording, const std::string& path, const std::string& header,
                   std::string* error)
{
    *recording = ScriptRecording{};
    recording->path = path;
    std::string reason;
    recording->fd = openLiveOutput(path, &reason);
    if (recording->fd < 0) {
        *error = path + ": cannot create the recording: " + reason;
        return false;
    }
    if (!writeAt(recording->fd, header, 0)) {
        *error = failure(*recording);
        closeRecording(recording);
        return false;
    }
    recording->lineStart = static_cast<off_t>(header.size());
    return true;
}

bool recordTurn(ScriptRecording* recording, const TurnInput& turn, std::string* error)
{
    if (recording->fd < 0 || recording->failed)
        return false;
    // A false here ends the old line: the next one starts right behind it, so a line of 5 bytes at
    // offset 100 puts its successor at 105. Before the first turn lineLength is 0, so the first
    // line follows the header.
    if (!addToRun(&recording->run, turn))
        recording->lineStart += static_cast<off_t>(recording->lineLength);
    const std::string line = formatScriptLine(recording->run);
    errno = 0;
    if (!writeAt(recording->fd, line, recording->lineStart)) {
        recording->failed = true;
        *error = failure(*recording);
        return false;
    }
    recording->lineLength = line.size();
    return true;
}

bool closeRecording(ScriptRecording* recording)
{
    const bool closed = recording->fd < 0 || close(recording->fd) == 0;
    recording->fd = -1;
    return closed;
}
