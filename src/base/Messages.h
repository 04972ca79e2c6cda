#pragma once

#include "kit/support/SupportDefs.h"

// The application's own message codes, and the names of the fields they
// carry. The application object, its windows and the render runner speak
// to each other only through these.
enum : uint32 {
    ZV_BROWSE = 0x8001,
    ZV_FILE_CHOSEN = 0x8002,
    ZV_CUSTOM_SIZE = 0x8003,
    ZV_SET_SIZE = 0x8004,
    ZV_NEW_SIZE = 0x8005,
    ZV_QUALITY = 0x8006,
    ZV_ANTIALIAS = 0x8007,
    ZV_SIZE_OK = 0x8008,
    ZV_SIZE_CANCEL = 0x8009,
    ZV_START_RENDER = 0x800A,
    ZV_STOP_RENDER = 0x800B,
    ZV_EDIT = 0x800C,
    ZV_DISPLAY = 0x800D,
    ZV_MORE = 0x800E,
    ZV_RENDER_DONE = 0x1833,
    ZV_ABOUT_CLOSE = 0x3563,
    ZV_ABOUT_HOME = 0x8643,
};

// ZV_FILE_CHOSEN: the scene's full path (string).
inline constexpr const char* ZV_FIELD_FILE_NAME = "file name";
// ZV_SET_SIZE and ZV_NEW_SIZE: the image size in pixels (int32 each).
inline constexpr const char* ZV_FIELD_WIDTH = "width";
inline constexpr const char* ZV_FIELD_HEIGHT = "height";
// ZV_QUALITY: POV-Ray's quality level, 0 to 11 (int32).
inline constexpr const char* ZV_FIELD_QUALITY = "quality";
// ZV_ANTIALIAS: the anti-aliasing threshold, 0.0 for off (float).
inline constexpr const char* ZV_FIELD_ANTIALIAS = "antialias";
// ZV_DISPLAY: whether POV-Ray shows its own render display (bool).
inline constexpr const char* ZV_FIELD_DISPLAY = "display";

// Beyond the catalogue: how far a render has got. The render runner sends
// it to its target while POV-Ray renders, at most about ten a second and
// always at 100 percent; nothing else of the protocol depends on it.
enum : uint32 {
    ZV_RENDER_PROGRESS = 0x8101,
    // From the application to the main window: the render asked for could
    // not be started (no scene, or no thread for it). No field.
    ZV_RENDER_REFUSED = 0x8102,
    // The main window's own: the user's answer to closing it while POV-Ray
    // renders. "which": the button, see RDWin.
    ZV_CLOSE_ANSWERED = 0x8103,
};
// ZV_RENDER_PROGRESS: POV-Ray's own percentage, 0 to 100 (int32), and the
// pixels rendered so far out of all of them (int32 each).
inline constexpr const char* ZV_FIELD_PERCENT = "percent";
inline constexpr const char* ZV_FIELD_PIXELS = "pixels";
inline constexpr const char* ZV_FIELD_TOTAL = "total";
// ZV_RENDER_PROGRESS of an animation: the frame being rendered, from 1, and
// how many frames the animation has (int32 each); absent for a still.
inline constexpr const char* ZV_FIELD_FRAME = "frame";
inline constexpr const char* ZV_FIELD_FRAMES = "frames";

// Beyond the catalogue: a file that could not be opened for editing. The
// editor's watcher sends it to the application, which says so.
enum : uint32 {
    ZV_EDIT_FAILED = 0x8104,
};
// ZV_EDIT_FAILED: the file (ZV_FIELD_FILE_NAME) and why (string).
inline constexpr const char* ZV_FIELD_REASON = "reason";

// Beyond the catalogue: the main window's More panel, below the five menus.
enum : uint32 {
    // A file that could not be opened for viewing; from its watcher to the
    // application, with the fields of ZV_EDIT_FAILED.
    ZV_VIEW_FAILED = 0x8105,
    // The last image, clicked or "Open Image" pressed: open it. No field.
    ZV_OPEN_IMAGE = 0x8106,
    // An item of the format menu: its place in the menu (int32 "type").
    ZV_OUTPUT_TYPE = 0x8107,
    // The "Alpha" box, ticked or not; the box holds its value. No field.
    ZV_ALPHA = 0x8108,
    // An item of the folder menu: the folder (string "folder"), empty for
    // beside the scene.
    ZV_OUTPUT_FOLDER = 0x8109,
    // "Choose Folder...": show the folder panel. No field.
    ZV_CHOOSE_FOLDER = 0x810A,
    // An item of the threads menu: the count, 0 for all cores (int32
    // "threads").
    ZV_THREADS = 0x810B,
    // From the image loader's thread: a picture is decoded (int32
    // "serial", the request it answers).
    ZV_IMAGE_DECODED = 0x810C,
};
inline constexpr const char* ZV_FIELD_TYPE = "type";
inline constexpr const char* ZV_FIELD_FOLDER = "folder";
inline constexpr const char* ZV_FIELD_THREADS = "threads";
inline constexpr const char* ZV_FIELD_SERIAL = "serial";

// ZV_RENDER_PROGRESS of a render on a Slurm cluster, beside the percentage
// (of the frames done, or of the tasks for a still; pixels and total are
// 0): the job's tasks, those running on a node and those ended (int32
// each); for an animation also ZV_FIELD_FRAMES and the frames rendered.
inline constexpr const char* ZV_FIELD_TASKS = "tasks";
inline constexpr const char* ZV_FIELD_TASKS_RUNNING = "tasks running";
inline constexpr const char* ZV_FIELD_TASKS_DONE = "tasks done";
inline constexpr const char* ZV_FIELD_FRAMES_DONE = "frames done";
// ... and the status line's words for the job (string), and the job's id.
inline constexpr const char* ZV_FIELD_CLUSTER_STATUS = "cluster status";
inline constexpr const char* ZV_FIELD_JOB = "job";

// Beyond the catalogue: where renders run, from the More panel's "Render
// on" menu to the main window.
enum : uint32 {
    // An item of the menu: int32 "where", 0 this computer, 1 a Slurm
    // cluster.
    ZV_RENDER_ON = 0x8120,
    // The menu's "Partition..." item: show the partition dialog. No field.
    ZV_CHOOSE_PARTITION = 0x8121,
    // From the partition dialog: the partition typed, string "partition",
    // empty for the cluster's default.
    ZV_PARTITION_CHOSEN = 0x8122,
    // From the runner: what the user must be told of a cluster job beside
    // the render's own end, in an alert (string "text"): a job that cannot
    // start, a cancel Slurm did not confirm, the end of a job an earlier
    // run sent.
    ZV_CLUSTER_NOTICE = 0x8123,
    // From the runner: how a job an earlier run sent stands, for the status
    // line (string "text").
    ZV_EARLIER_JOB = 0x8124,
};
inline constexpr const char* ZV_FIELD_TEXT = "text";
inline constexpr const char* ZV_FIELD_WHERE = "where";
inline constexpr const char* ZV_FIELD_PARTITION = "partition";
