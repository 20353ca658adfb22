// The CRT look: the 720 x 400 frame as a colour VGA monitor of 1990 showed it in text mode
// (31.5 kHz, 70 Hz, 400 visible lines), drawn at the screen's own pixels. The terms and
// their values are explained in DESIGN.md ("The CRT look"); tests/frontends/crt_reference.cpp
// computes the same formula on the CPU. The window and the page put a #version line and
// KOV_VERTEX or KOV_FRAGMENT before this text.
precision highp float;
precision highp int;

#ifdef KOV_VERTEX

// One triangle that covers the viewport.
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}

#else

uniform sampler2D frame;    // the 720 x 400 frame, line 0 at row 0; levels 1 to 3 its halves
uniform vec2 image_size;    // the image's size in screen pixels
uniform vec2 image_origin;  // its lower left corner in the framebuffer's pixels
out vec4 colour;

const vec2 kDots = vec2(720.0, 400.0);
const float kGammaIn = 2.4;                  // the tube's light for the DAC's level
const float kGammaOut = 2.2;                 // the screen it is shown on
const float kSpotDark = 0.30;                // the spot's sigma in dot widths, a dark dot
const float kSpotBright = 0.14;              // and how much a dot's brightest gun grows it
const float kLineInDots = 1.35;              // a line's height in dot widths at 4:3
const float kGain = 1.3;                     // the brightness knob
const float kMaskDepth = 0.5;                // a stripe's dimming of the other two colours
const float kTriadsAcross = 1000.0;          // the tube's stripe triads across the picture
const float kGlow = 0.015;                   // light scattered in the faceplate

vec3 Linear(vec3 c) { return pow(c, vec3(kGammaIn)); }

// erf after Abramowitz and Stegun 7.1.26 (error under 1.5e-7).
float Erf(float x) {
  float a = abs(x);
  float t = 1.0 / (1.0 + 0.3275911 * a);
  float poly = t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
  return sign(x) * (1.0 - poly * exp(-a * a));
}

// The normal distribution's share below z.
float Below(float z) { return 0.5 + 0.5 * Erf(z * 0.70710678); }

float Brightest(vec3 c) { return max(c.r, max(c.g, c.b)); }

// The gun levels of one dot in light; black off the picture.
vec3 Dot(int x, int y) {
  if (x < 0 || x >= 720 || y < 0 || y >= 400) return vec3(0.0);
  return Linear(texelFetch(frame, ivec2(x, y), 0).rgb);
}

void main() {
  vec2 p = gl_FragCoord.xy - image_origin;  // this pixel's centre, from the lower left
  float top = image_size.y - p.y;           // and from the top
  float u = p.x * kDots.x / image_size.x;   // across, in dots
  float lines_a_pixel = kDots.y / image_size.y;
  float v0 = (top - 0.5) * lines_a_pixel;   // the pixel's top and bottom, in lines
  float v1 = (top + 0.5) * lines_a_pixel;
  int dot = int(floor(u));
  int line = int(floor(0.5 * (v0 + v1)));

  vec3 light = vec3(0.0);
  for (int dy = -1; dy <= 1; ++dy) {
    int i = line + dy;
    // The beam along line i at u: each dot a box of its levels, blurred by a spot as
    // wide as its brightest gun makes it.
    vec3 beam = vec3(0.0);
    for (int dx = -1; dx <= 1; ++dx) {
      int j = dot + dx;
      vec3 c = Dot(j, i);
      float s = kSpotDark + kSpotBright * Brightest(c);
      beam += c * (Below((u - float(j)) / s) - Below((u - float(j) - 1.0) / s));
    }
    // Across the line the same spot, in line heights, averaged over the pixel's height.
    float s = (kSpotDark + kSpotBright * Brightest(beam)) / kLineInDots;
    float centre = float(i) + 0.5;
    float cover = s * 2.5066283 * (Below((v1 - centre) / s) - Below((v0 - centre) / s)) / (v1 - v0);
    light += beam * cover;
  }

  // The aperture grille: a red, a green and a blue stripe, a screen pixel each, as deep as
  // the screen's pixels come near the tube's own triads; the brightness kept.
  float depth = kMaskDepth * min(1.0, image_size.x / (3.0 * kTriadsAcross));
  int stripe = int(floor(p.x)) % 3;
  vec3 mask = mix(vec3(1.0 - depth), vec3(1.0), vec3(equal(ivec3(stripe), ivec3(0, 1, 2))));
  light *= kGain * mask / (1.0 - 2.0 * depth / 3.0);

  // A faint haze of the picture around it: the frame's blocks of 8 x 8 dots (its mipmap
  // level 3), sampled linearly.
  light += kGlow * Linear(textureLod(frame, vec2(u, 0.5 * (v0 + v1)) / kDots, 3.0).rgb);

  colour = vec4(pow(clamp(light, 0.0, 1.0), vec3(1.0 / kGammaOut)), 1.0);
}

#endif
