/*
 * Holds what the program knows of POV-Ray's options as two constant tables, one of switches and
 * one of INI-style settings, each row giving the type of the value and the PovRayKey it sets. The
 * keys join the two: +W320 and Width=320 both lead to Width, so PovRaySettings::Apply stores them
 * in one field. The tables are read in different ways: switches are handed out whole, for a caller
 * that walks them in order, while a setting is found by its full name through FindPovRaySetting. A
 * row with key Other is still known and typed, but Apply stores nothing from its value.
 */
#include "povray/PovRayOptionTable.h"

#include <cctype>

namespace {

using K = PovRayKey;
using V = PovRayValueType;

// Grouped by first letter, each group longest first where one switch begins
// another; two entries of the same letters are the switch with a value and
// the same switch without one.
constexpr PovRaySwitch Switches[] = {
    { "AG", V::Number, K::Other, K::Other },
    { "AM", V::Integer, K::Other, K::Other },
    { "A0", V::Number, K::Other, K::Other },
    { "A", V::None, K::Other, K::Other },
    { "BM", V::Integer, K::Other, K::Other },
    { "BS", V::Integer, K::Other, K::Other },
    { "B", V::None, K::Other, K::Other },
    { "C", V::None, K::Other, K::Other },
    { "D", V::DisplayMode, K::Other, K::Display },
    { "D", V::None, K::Other, K::Display },
    { "EC", V::Number, K::EndColumn, K::Other },
    { "EF0", V::Number, K::SubsetEndFrame, K::Other },
    { "EF", V::Integer, K::SubsetEndFrame, K::Other },
    { "EP", V::Integer, K::Other, K::Other },
    { "ER", V::Number, K::EndRow, K::Other },
    { "F", V::FileType, K::FileType, K::OutputToFile },
    { "F", V::None, K::Other, K::OutputToFile },
    { "GA", V::FileName, K::Other, K::Other },
    { "GA", V::None, K::Other, K::Other },
    { "GD", V::FileName, K::Other, K::Other },
    { "GD", V::None, K::Other, K::Other },
    { "GF", V::FileName, K::FatalFile, K::Other },
    { "GF", V::None, K::Other, K::Other },
    { "GI", V::FileName, K::Other, K::Other },
    { "GP", V::None, K::Other, K::Other },
    { "GR", V::FileName, K::Other, K::Other },
    { "GR", V::None, K::Other, K::Other },
    { "GS", V::FileName, K::Other, K::Other },
    { "GS", V::None, K::Other, K::Other },
    { "GW", V::FileName, K::Other, K::Other },
    { "GW", V::None, K::Other, K::Other },
    { "HI", V::FileName, K::Other, K::Other },
    { "HR", V::None, K::Other, K::Other },
    { "H", V::Integer, K::Height, K::Other },
    { "I", V::FileName, K::InputFile, K::Other },
    { "J", V::Number, K::Other, K::Other },
    { "J", V::None, K::Other, K::Other },
    { "KC", V::None, K::Other, K::CyclicAnimation },
    { "KI", V::Number, K::InitialClock, K::Other },
    { "KFF", V::Integer, K::FinalFrame, K::Other },
    { "KFI", V::Integer, K::InitialFrame, K::Other },
    { "KF", V::Number, K::FinalClock, K::Other },
    { "KLA", V::None, K::Other, K::Other },
    { "K", V::Number, K::Clock, K::Other },
    { "L", V::LibraryPath, K::LibraryPath, K::Other },
    { "MB", V::Integer, K::Other, K::Other },
    { "MB", V::None, K::Other, K::Other },
    { "MI", V::Integer, K::Other, K::Other },
    { "MV", V::Number, K::Other, K::Other },
    { "O", V::FileName, K::OutputFile, K::Other },
    { "P", V::None, K::Other, K::Other },
    { "Q", V::Integer, K::Other, K::Other },
    { "RFI", V::None, K::Other, K::Other },
    { "RFO", V::None, K::Other, K::Other },
    { "RF", V::FileName, K::Other, K::Other },
    { "RS", V::Integer, K::Other, K::Other },
    { "RP", V::Integer, K::Other, K::Other },
    { "RTR", V::None, K::Other, K::Other },
    { "RVP", V::None, K::Other, K::Other },
    { "R", V::Integer, K::Other, K::Other },
    { "SC", V::Number, K::StartColumn, K::Other },
    { "SF0", V::Number, K::SubsetStartFrame, K::Other },
    { "SF", V::Integer, K::SubsetStartFrame, K::Other },
    { "SP", V::Integer, K::Other, K::Other },
    { "SR", V::Number, K::StartRow, K::Other },
    { "STP", V::Integer, K::FrameStep, K::Other },
    { "SU", V::None, K::Other, K::Other },
    { "TH", V::Dither, K::Other, K::Other },
    { "TH", V::None, K::Other, K::Other },
    { "UA", V::None, K::Other, K::Alpha },
    { "UD", V::None, K::Other, K::Other },
    { "UF", V::None, K::Other, K::Other },
    { "UL", V::None, K::Other, K::Other },
    { "UO", V::None, K::Other, K::Other },
    { "UR", V::None, K::Other, K::Other },
    { "UV", V::None, K::Other, K::Other },
    { "V", V::None, K::Other, K::Other },
    { "WL", V::Integer, K::Other, K::Other },
    { "WT", V::Integer, K::Threads, K::Other },
    { "W", V::Integer, K::Width, K::Other },
    { "X", V::TestAbort, K::Other, K::Other },
    { "X", V::None, K::Other, K::Other },
};

// Rows may stand in any order, since whole names are compared, but a name must occur only once: a
// second row of the same name would never be reached. Two spellings may share a key, as
// Bits_Per_Color and Bits_Per_Colour do. The commands share ShellOut, so the key alone does not
// tell them apart and the option's name is needed too. Where a switch carries a truth in its sign,
// the setting carries it in the value: -D and Display=off reach the same field. Subset_Start_Frame
// is a Number because one name takes both a frame and a fraction, which the switches split into SF
// and SF0.
constexpr PovRaySetting Settings[] = {
    { "All_Console", V::Truth, K::Other },
    { "All_File", V::FileName, K::Other },
    { "Antialias", V::Truth, K::Other },
    { "Antialias_Depth", V::Integer, K::Other },
    { "Antialias_Gamma", V::Number, K::Other },
    { "Antialias_Threshold", V::Number, K::Other },
    { "Append_File", V::Truth, K::Other },
    { "Bits_Per_Color", V::Integer, K::BitsPerColor },
    { "Bits_Per_Colour", V::Integer, K::BitsPerColor },
    { "Bounding", V::Truth, K::Other },
    { "Bounding_Method", V::Integer, K::Other },
    { "Bounding_Threshold", V::Integer, K::Other },
    { "BSP_BaseAccessCost", V::Number, K::Other },
    { "BSP_ChildAccessCost", V::Number, K::Other },
    { "BSP_ISectCost", V::Number, K::Other },
    { "BSP_MaxDepth", V::Integer, K::Other },
    { "BSP_MissChance", V::Number, K::Other },
    { "Buffer_Output", V::Retired, K::Other },
    { "Buffer_Size", V::Retired, K::Other },
    { "Clock", V::Number, K::Clock },
    { "Clockless_Animation", V::Truth, K::Other },
    { "Compression", V::Integer, K::Other },
    { "Continue_Trace", V::Truth, K::Other },
    { "Create_Histogram", V::Retired, K::Other },
    { "Create_Ini", V::FileName, K::Other },
    { "Cyclic_Animation", V::Truth, K::CyclicAnimation },
    { "Debug_Console", V::Truth, K::Other },
    { "Debug_File", V::FileName, K::Other },
    { "Declare", V::Declare, K::Other },
    { "Display", V::Truth, K::Display },
    { "Display_Gamma", V::Gamma, K::Other },
    { "Dither", V::Truth, K::Other },
    { "Dither_Method", V::Dither, K::Other },
    { "Draw_Vistas", V::Truth, K::Other },
    { "End_Column", V::Number, K::EndColumn },
    { "End_Row", V::Number, K::EndRow },
    { "Fatal_Console", V::Truth, K::Other },
    { "Fatal_Error_Command", V::Command, K::ShellOut },
    { "Fatal_Error_Return", V::ReturnAction, K::Other },
    { "Fatal_File", V::FileName, K::FatalFile },
    { "Field_Render", V::Truth, K::Other },
    { "File_Gamma", V::Gamma, K::Other },
    { "Final_Clock", V::Number, K::FinalClock },
    { "Final_Frame", V::Integer, K::FinalFrame },
    { "Frame_Step", V::Integer, K::FrameStep },
    { "Grayscale_Output", V::Truth, K::Grayscale },
    { "Height", V::Integer, K::Height },
    { "High_Reproducibility", V::Truth, K::Other },
    { "Histogram_Grid_Size", V::Retired, K::Other },
    { "Histogram_Name", V::Retired, K::Other },
    { "Histogram_Type", V::Retired, K::Other },
    { "Include_Header", V::FileName, K::Other },
    { "Include_Ini", V::IniFile, K::IniFile },
    { "Initial_Clock", V::Number, K::InitialClock },
    { "Initial_Frame", V::Integer, K::InitialFrame },
    { "Input_File_Name", V::FileName, K::InputFile },
    { "Jitter", V::Truth, K::Other },
    { "Jitter_Amount", V::Number, K::Other },
    { "Library_Path", V::LibraryPath, K::LibraryPath },
    { "Light_Buffer", V::Truth, K::Other },
    { "Max_Image_Buffer_Memory", V::Integer, K::Other },
    { "Odd_Field", V::Truth, K::Other },
    { "Output_Alpha", V::Truth, K::Alpha },
    { "Output_File_Name", V::FileName, K::OutputFile },
    { "Output_File_Type", V::FileType, K::FileType },
    { "Output_To_File", V::Truth, K::OutputToFile },
    { "Palette", V::Letter, K::Other },
    { "Pause_When_Done", V::Truth, K::Other },
    { "Post_Frame_Command", V::Command, K::ShellOut },
    { "Post_Frame_Return", V::ReturnAction, K::Other },
    { "Post_Scene_Command", V::Command, K::ShellOut },
    { "Post_Scene_Return", V::ReturnAction, K::Other },
    { "Pre_Frame_Command", V::Command, K::ShellOut },
    { "Pre_Frame_Return", V::ReturnAction, K::Other },
    { "Pre_Scene_Command", V::Command, K::ShellOut },
    { "Pre_Scene_Return", V::ReturnAction, K::Other },
    { "Preview_End_Size", V::Integer, K::Other },
    { "Preview_Start_Size", V::Integer, K::Other },
    { "Quality", V::Integer, K::Other },
    { "Radiosity_File_Name", V::FileName, K::Other },
    { "Radiosity_From_File", V::Truth, K::Other },
    { "Radiosity_To_File", V::Truth, K::Other },
    { "Radiosity_Vain_Pretrace", V::Truth, K::Other },
    { "Real_Time_Raytracing", V::Truth, K::Other },
    { "Remove_Bounds", V::Truth, K::Other },
    { "Render_Block_Size", V::Integer, K::Other },
    { "Render_Block_Step", V::Integer, K::Other },
    { "Render_Console", V::Truth, K::Other },
    { "Render_File", V::FileName, K::Other },
    { "Render_Pattern", V::Integer, K::Other },
    { "Sampling_Method", V::Integer, K::Other },
    { "Split_Unions", V::Truth, K::Other },
    { "Start_Column", V::Number, K::StartColumn },
    { "Start_Row", V::Number, K::StartRow },
    { "Statistic_Console", V::Truth, K::Other },
    { "Statistic_File", V::FileName, K::Other },
    { "Subset_End_Frame", V::Number, K::SubsetEndFrame },
    { "Subset_Start_Frame", V::Number, K::SubsetStartFrame },
    { "Test_Abort", V::Truth, K::Other },
    { "Test_Abort_Count", V::Integer, K::Other },
    { "User_Abort_Command", V::Command, K::ShellOut },
    { "User_Abort_Return", V::ReturnAction, K::Other },
    { "Verbose", V::Truth, K::Other },
    { "Version", V::Number, K::Other },
    { "Video_Mode", V::Letter, K::Other },
    { "Vista_Buffer", V::Truth, K::Other },
    { "Warning_Console", V::Truth, K::Other },
    { "Warning_File", V::FileName, K::Other },
    { "Warning_Level", V::Integer, K::Other },
    { "Width", V::Integer, K::Width },
    { "Work_Threads", V::Integer, K::Threads },
};

bool SameLetter(char a, char b)
{
    // The casts matter: toupper is defined only for EOF and values an unsigned char can hold, and
    // a byte beyond ASCII in a user's option is negative where char is signed. "_" has no upper
    // case, so in a name it matches only itself.
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

}

std::span<const PovRaySwitch> PovRaySwitches()
{
    // The span views the constant table itself, so nothing is copied and it stays valid for the
    // whole run. Its order is part of the answer, and a caller that sorts it changes what a word
    // means. With +SF0 the row SF0 wants a value but nothing follows, so the walk goes on to SF
    // with the value 0; with +SF0.5 the row SF0 fits first and leaves .5. Likewise +GA with no
    // name passes over the FileName row and lands on the None row of the same letters.
    return Switches;
}

std::span<const PovRaySetting> PovRaySettingNames()
{
    // Here the order of the rows carries no meaning, unlike that of the switches;
    // FindPovRaySetting returns pointers into this same array.
    return Settings;
}

// Goes through the table row by row until a name fits. The name has to arrive bare, without its
// "=" or blanks around it: "Width " is six bytes long and matches no row. An empty name gives null
// too, as no row has one. The result points into the constant table, so the caller must not free
// it and may keep it.
const PovRaySetting* FindPovRaySetting(std::string_view name)
{
    for (const PovRaySetting& entry : Settings) {
        std::string_view known = entry.name;
        // Names of unequal length cannot be the same, and with equal lengths the loop below may
        // index both by one counter. This also keeps a name from matching one it merely begins:
        // "Clock" is not taken for Clockless_Animation. For "width" only the five-letter rows
        // Clock and Width get past this line.
        if (known.size() != name.size())
            continue;
        bool same = true;
        // Stops at the first letter that differs: for "width" against Clock that is at once, w
        // against C, while against Width all five agree and same stays true.
        for (size_t at = 0; at < known.size() && same; ++at)
            same = SameLetter(known[at], name[at]);
        if (same)
            return &entry;
    }
    // An unknown name is an ordinary outcome here, so a caller has to test for null before it
    // reads the row.
    return nullptr;
}
