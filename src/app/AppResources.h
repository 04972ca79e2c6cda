#pragma once

// Hands the kit the resources built into the executable: the application's
// signature, launch flags, version, file type, supported types, icons and
// the about picture. Call it once, before the application object is made;
// later calls do nothing.
void RegisterAppResources();
