#pragma once

#include "kit/support/SupportDefs.h"

// What an option of POV-Ray 3.7 sets, for the options that change what it
// renders and where it writes: the program must know these to follow a
// render. Every other option POV-Ray accepts is Other.
enum class PovRayKey : uint8 {
    Other,
    InputFile,         // +I, Input_File_Name, a word ending in .pov
    OutputFile,        // +O, Output_File_Name: a file, or a folder when it ends in /
    OutputToFile,      // the sign of +F, Output_To_File
    FileType,          // +F<type>, Output_File_Type
    BitsPerColor,      // the digits of +F<type><bits>, Bits_Per_Color
    Grayscale,         // the g of +FNg, Grayscale_Output
    Width,             // +W, Width
    Height,            // +H, Height
    InitialFrame,      // +KFI, Initial_Frame
    FinalFrame,        // +KFF, Final_Frame
    FrameStep,         // +STP, Frame_Step
    InitialClock,      // +KI, Initial_Clock
    FinalClock,        // +KF, Final_Clock
    Clock,             // +K, Clock
    CyclicAnimation,   // +KC, Cyclic_Animation
    SubsetStartFrame,  // +SF, Subset_Start_Frame: a frame, or a fraction of them
    SubsetEndFrame,    // +EF, Subset_End_Frame
    StartRow,          // +SR, Start_Row: a row, or a fraction of the height
    EndRow,            // +ER, End_Row
    StartColumn,       // +SC, Start_Column
    EndColumn,         // +EC, End_Column
    Alpha,             // +UA, Output_Alpha
    Threads,           // +WT, Work_Threads
    Display,           // +D, Display
    IniFile,           // a word naming an INI file, Include_Ini
    LibraryPath,       // +L, Library_Path, a word ending in /
    FatalFile,         // +GF<file>, Fatal_File
    ShellOut,          // Pre_Scene_Command and the other commands POV-Ray may run
};

// How POV-Ray 3.7 reads the value of an option.
enum class PovRayValueType : uint8 {
    None,          // a switch without a value: its sign is all it says
    Integer,       // as C's "%d" reads it: the leading number, the rest ignored
    Number,        // as "%lf" reads it
    Truth,         // on, off, true, false, yes, no, 1, 0
    Text,          // anything, as it is
    FileName,      // a file or folder name, which POV-Ray keeps in UCS-2
    FileType,      // +F: a type letter, then a bit depth or g; INI: the letter
    DisplayMode,   // +D: a video mode letter and a palette letter
    Letter,        // Palette, Video_Mode: the first letter
    Dither,        // +TH, Dither_Method: B2, B3, B4, D1, D2 or FS
    Gamma,         // a positive number, or sRGB
    Declare,       // Declare=Name=Value
    Command,       // a shell-out command, read from an INI file as it stands
    ReturnAction,  // what a shell-out's result makes POV-Ray do
    IniFile,       // Include_Ini: an INI file POV-Ray reads on the spot
    LibraryPath,   // +L, Library_Path: one more folder to look in
    TestAbort,     // +X<count>
    Retired,       // in an INI file, taken with a warning; on the command line, refused
};
