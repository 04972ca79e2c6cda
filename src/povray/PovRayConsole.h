#pragma once

#include "kit/support/SupportDefs.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

// What POV-Ray writes to its standard error during one run. Every byte is
// passed on, unchanged and in order, to the program's own standard error,
// so a person who started the program from a terminal sees POV-Ray's text
// as before; on the way the console reads POV-Ray's status lines
// ("Rendered N of M pixels (P%)", written with carriage returns), keeps the
// last few kilobytes of text, and tells its sink how far the render has
// got: in an animation, also which frame it renders, from the line POV-Ray
// starts each frame with ("Rendering frame 2 of 4").
//
// Feed runs on the kit's reader thread; Tail on any thread.
class PovRayConsole {
public:
    // How far the render has got, as ZV_RENDER_PROGRESS tells it: frame and
    // frames are 0 for a still.
    struct Progress {
        int32 percent = 0;
        long pixels = 0;
        long total = 0;
        int32 frame = 0;
        int32 frames = 0;
    };
    using ProgressSink = std::function<void(const Progress&)>;

    // Without a sink the progress goes nowhere.
    PovRayConsole() = default;
    // The progress goes to sink, on the thread that feeds the console and
    // under its lock: the sink must not call the console.
    explicit PovRayConsole(ProgressSink sink);

    void Feed(const char* data, size_t length);
    // An animation's frames go step apart (+STP): POV-Ray counts every
    // frame of its range in "Rendering frame K of N", the frames it passes
    // over too, and the progress tells the frames it renders, in order.
    void SetFrameStep(int32 step);
    // Lines that hold the name are left out of the tail, but for the
    // command line POV-Ray repeats, which only loses its +GF option of that
    // name; they still reach standard error.
    void LeaveOut(const std::string& name);
    // The last lines of text, as they would stand on a terminal, at most
    // TailLimit bytes, from the start of a line. POV-Ray's start-up banner
    // and credits are left out, with what came before them and the empty
    // lines after: they are the same in every run and say nothing of how
    // this one went. So are POV-Ray's words about a configuration file it
    // found missing.
    std::string Tail() const;

    static constexpr size_t TailLimit = 4096;
    // Progress reports closer together than this are left out, but for the
    // last one of a run of status lines.
    static constexpr std::chrono::milliseconds ReportSpacing { 100 };

private:
    struct Status {
        long pixels = 0;
        long total = 0;
        long percent = -1;
    };

    void Put(char c);
    void KeepLine(std::string line);
    void ReadStatus(const std::string& text);
    void ReadFrame(const std::string& line);
    void Report(const Status& status);

    ProgressSink m_sink;
    mutable std::mutex m_mutex;
    // The line being written, as a terminal shows it: a carriage return
    // puts the cursor back to its start, and what follows writes over it.
    std::string m_line;
    size_t m_column = 0;
    std::string m_written;  // text since the last line end or carriage return
    std::deque<std::string> m_lines;
    size_t m_linesSize = 0;
    // Where POV-Ray's banner stands: its credits end with the paragraph of
    // the support libraries, and the first empty line after that.
    enum class Banner { Before, InLibraries, Passed };
    Banner m_banner = Banner::Before;
    std::string m_leftOut;
    int32 m_reportedPercent = -1;
    // The frame being rendered and the animation's frames; 0 for a still.
    int32 m_frame = 0;
    int32 m_frames = 0;
    int32 m_frameStep = 1;
    // The newest status left out for coming too soon; percent -1 for none.
    Status m_held;
    std::chrono::steady_clock::time_point m_lastReport;
};
