#pragma once

namespace testing_support {

// Keeps POV-Ray busy for minutes: soft shadows, radiosity and focal blur
// over four hundred reflecting spheres. For tests that stop a render.
inline constexpr const char* SlowScene = R"(
global_settings { radiosity { count 2000 recursion_limit 5 } }
camera { location <0, 3, -8> look_at 0 focal_point 0 aperture 0.8 blur_samples 400 }
light_source { <5, 10, -5> color rgb 1 area_light <4, 0, 0>, <0, 0, 4>, 32, 32 }
#declare I = 0;
#while (I < 400)
  sphere { <mod(I, 20) - 10, 0, div(I, 20)>, 0.45 pigment { rgb 1 } finish { reflection 0.6 } }
  #declare I = I + 1;
#end
plane { y, -0.5 pigment { checker rgb 0 rgb 1 } }
)";

// Renders in about a second at 1280 x 1024: a glass sphere over a mirroring
// floor. For tests that watch a render go by.
inline constexpr const char* GlassScene = R"(
#version 3.7;
global_settings { assumed_gamma 1.0 }
camera { location <0, 1, -4> look_at 0 }
light_source { <2, 4, -3> color rgb 1 }
plane { y, -1 pigment { checker color rgb 1 color rgb 0.2 } finish { reflection 0.3 } }
sphere { 0, 1 pigment { color rgbf <0.9, 0.95, 1, 0.8> } finish { reflection 0.2 } interior { ior 1.5 } }
)";

// A sphere that moves with the clock across a small, quick scene. For
// tests of what options make POV-Ray render and where.
inline constexpr const char* MovingBallScene = R"(
#version 3.7;
global_settings { assumed_gamma 1.0 }
camera { location <0, 0, -3> look_at 0 }
light_source { <2, 4, -3> color rgb 1 }
sphere { <clock, 0, 0>, 1 pigment { color rgb <0.6, 0.8, 1> } }
)";

}
