// Scenecaster's demonstration scene: three spheres over a chequered floor.
// Renders in well under a second at 320x240 on quality 9.
#version 3.7;
#include "colors.inc"
#include "textures.inc"

global_settings { assumed_gamma 1.0 }

camera {
    location <0, 2.2, -6>
    look_at <0, 0.8, 0>
    angle 48
}

light_source { <-6, 10, -8> color rgb 1.1 }
light_source { <7, 5, -4> color rgb 0.35 shadowless }

sky_sphere {
    pigment { gradient y color_map { [0 color rgb <0.75, 0.85, 1.0>] [1 color rgb <0.15, 0.3, 0.7>] } }
}

plane {
    y, 0
    pigment { checker color rgb 0.9 color rgb 0.15 scale 0.8 }
    finish { reflection 0.12 }
}

sphere {
    <-1.6, 0.8, 0.4>, 0.8
    pigment { color rgb <0.9, 0.2, 0.15> }
    finish { specular 0.6 roughness 0.02 reflection 0.1 }
}

sphere {
    <0, 1.0, 1.2>, 1.0
    pigment { color rgbf <0.85, 0.95, 1.0, 0.9> }
    finish { specular 0.8 roughness 0.005 reflection 0.1 }
    interior { ior 1.5 }
}

sphere {
    <1.7, 0.7, 0.1>, 0.7
    pigment { color rgb <0.95, 0.75, 0.2> }
    finish { metallic specular 0.7 roughness 0.01 reflection 0.45 }
}
