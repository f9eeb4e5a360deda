// gfxdraft: draws the first drafts of the bitmap library as indexed
// 16-colour PNGs (palette 1 of the program as the PNG palette). The PNGs under
// assets/gfx are the sources from then on; this tool is not part of the build.
//
//   gfxdraft FONTDIR OUTDIR
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Palette 1, 6-bit.
const int kPal[16][3] = {{0, 0, 0},    {20, 20, 31}, {41, 41, 52}, {42, 53, 53}, {0, 41, 41},  {0, 20, 20},
                         {63, 42, 63}, {41, 19, 41}, {20, 0, 20},  {0, 24, 29},  {31, 31, 41}, {0, 0, 35},
                         {0, 0, 62},   {63, 0, 0},   {31, 0, 0},   {63, 63, 63}};
enum : int { BLK = 0, SLATE = 1, GREY = 2, PALE = 3, TEAL = 4, DTEAL = 5, PINK = 6, PURP = 7, DPURP = 8, DESK = 9,
             MID = 10, NAVY = 11, BLUE = 12, RED = 13, DRED = 14, WHITE = 15, CLEAR = -1 };

struct Canvas {
  int w, h;
  std::vector<int> px;
  Canvas(int width, int height, int fill = 0) : w(width), h(height), px(static_cast<std::size_t>(width * height), fill) {}
  void Set(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < w && y < h && c >= 0) px[static_cast<std::size_t>(y * w + x)] = c;
  }
  int Get(int x, int y) const { return (x >= 0 && y >= 0 && x < w && y < h) ? px[static_cast<std::size_t>(y * w + x)] : 0; }
  void Fill(int x, int y, int ww, int hh, int c) {
    for (int j = 0; j < hh; ++j)
      for (int i = 0; i < ww; ++i) Set(x + i, y + j, c);
  }
  void HLine(int x, int y, int ww, int c) { Fill(x, y, ww, 1, c); }
  void VLine(int x, int y, int hh, int c) { Fill(x, y, 1, hh, c); }
  void Frame(int x, int y, int ww, int hh, int c) {
    HLine(x, y, ww, c);
    HLine(x, y + hh - 1, ww, c);
    VLine(x, y, hh, c);
    VLine(x + ww - 1, y, hh, c);
  }
  // Light on top and left, dark on bottom and right.
  void Bevel(int x, int y, int ww, int hh, int light, int dark) {
    HLine(x, y, ww - 1, light);
    VLine(x, y, hh - 1, light);
    HLine(x + 1, y + hh - 1, ww - 1, dark);
    VLine(x + ww - 1, y + 1, hh - 1, dark);
  }
  void Line(int x0, int y0, int x1, int y1, int c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Set(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
  void Disc(double cx, double cy, double r, int c) {
    for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y)
      for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x)
        if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) Set(x, y, c);
  }
  void Ring(double cx, double cy, double r0, double r1, int c) {
    for (int y = static_cast<int>(cy - r1 - 1); y <= cy + r1 + 1; ++y)
      for (int x = static_cast<int>(cx - r1 - 1); x <= cx + r1 + 1; ++x) {
        const double d = (x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy);
        if (d <= r1 * r1 && d >= r0 * r0) Set(x, y, c);
      }
  }
  // Filled polygon (even-odd, pixel centres).
  void Poly(const std::vector<std::pair<double, double>>& p, int c) {
    double ymin = 1e9, ymax = -1e9;
    for (auto& v : p) {
      ymin = std::min(ymin, v.second);
      ymax = std::max(ymax, v.second);
    }
    for (int y = static_cast<int>(std::floor(ymin)); y <= static_cast<int>(std::ceil(ymax)); ++y) {
      const double yc = y + 0.5;
      std::vector<double> xs;
      for (std::size_t i = 0; i < p.size(); ++i) {
        auto a = p[i], b = p[(i + 1) % p.size()];
        if ((a.second <= yc && b.second > yc) || (b.second <= yc && a.second > yc))
          xs.push_back(a.first + (yc - a.second) * (b.first - a.first) / (b.second - a.second));
      }
      std::sort(xs.begin(), xs.end());
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
        for (int x = static_cast<int>(std::ceil(xs[i] - 0.5)); x + 0.5 <= xs[i + 1]; ++x) Set(x, y, c);
    }
  }
  void Blit(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.h; ++j)
      for (int i = 0; i < src.w; ++i) Set(x + i, y + j, src.Get(i, j));
  }
  // Two-colour ordered dither between a and b with density 0..16.
  void Dither(int x, int y, int ww, int hh, int a, int b, const std::function<int(int, int)>& density) {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int j = 0; j < hh; ++j)
      for (int i = 0; i < ww; ++i) Set(x + i, y + j, density(i, j) > kBayer[(y + j) & 3][(x + i) & 3] ? b : a);
  }
};

// ---- Text with the program's own fonts -------------------------------------

struct Font {
  int height = 0;
  std::map<int, std::vector<std::string>> glyphs;
};
std::map<std::string, Font> g_fonts;

void LoadFont(const std::string& dir, const std::string& name) {
  std::ifstream in(dir + "/" + name + ".txt");
  Font f;
  std::string line;
  int code = -1;
  int rows_left = 0;
  while (std::getline(in, line)) {
    if (rows_left > 0) {
      f.glyphs[code].push_back(line);
      --rows_left;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string key;
    w >> key;
    if (key == "height") {
      w >> f.height;
    } else if (key == "glyph") {
      w >> code;
      f.glyphs[code] = {};
      rows_left = f.height;
    }
  }
  g_fonts[name] = f;
}

int TextWidth(const std::string& font, const std::string& s) {
  int w = 0;
  for (unsigned char c : s) w += static_cast<int>(g_fonts[font].glyphs[c][0].size()) + 1;
  return w > 0 ? w - 1 : 0;
}

void Text(Canvas& cv, int x, int y, const std::string& font, const std::string& s, int col) {
  for (unsigned char c : s) {
    const auto& g = g_fonts[font].glyphs[c];
    for (std::size_t j = 0; j < g.size(); ++j)
      for (std::size_t i = 0; i < g[j].size(); ++i)
        if (g[j][i] == '#') cv.Set(x + static_cast<int>(i), y + static_cast<int>(j), col);
    x += static_cast<int>(g[0].size()) + 1;
  }
}

void TextCentred(Canvas& cv, int cx, int y, const std::string& font, const std::string& s, int col, int shadow = CLEAR) {
  const int x = cx - TextWidth(font, s) / 2;
  if (shadow >= 0) Text(cv, x + 1, y + 1, font, s, shadow);
  Text(cv, x, y, font, s, col);
}

// ---- Shared pieces ---------------------------------------------------------

// A bevelled button face in the desktop style: teal body, white and pale
// highlights, dark teal shadows, black outline. Pressed faces sink.
void ButtonFace(Canvas& cv, int x, int y, int w, int h, bool pressed) {
  cv.Fill(x, y, w, h, TEAL);
  cv.Frame(x, y, w, h, BLK);
  if (!pressed) {
    cv.Bevel(x + 1, y + 1, w - 2, h - 2, WHITE, DTEAL);
    cv.Bevel(x + 2, y + 2, w - 4, h - 4, PALE, DTEAL);
  } else {
    cv.HLine(x + 1, y + 1, w - 2, DTEAL);
    cv.VLine(x + 1, y + 1, h - 2, DTEAL);
    cv.HLine(x + 2, y + 2, w - 3, PALE);
    cv.VLine(x + 2, y + 2, h - 3, PALE);
    cv.Fill(x + 3, y + 3, w - 4, h - 4, TEAL);
  }
}

// Icons are drawn by callbacks at an offset; pressed faces shift them.
using Icon = std::function<void(Canvas&, int, int, int)>;  // (canvas, centre x, centre y, ink)

void ButtonWithIcon(Canvas& cv, int x, int y, int w, int h, bool pressed, const Icon& icon, int ink = BLK) {
  ButtonFace(cv, x, y, w, h, pressed);
  const int d = pressed ? 1 : 0;
  icon(cv, x + w / 2 + d, y + h / 2 + d, ink);
}

void Triangle(Canvas& cv, double x0, double y0, double x1, double y1, double x2, double y2, int c) {
  cv.Poly({{x0, y0}, {x1, y1}, {x2, y2}}, c);
}

// Transport symbols, centred at (cx, cy), about 14 px high.
void SymPlay(Canvas& cv, int cx, int cy, int c) { Triangle(cv, cx - 4, cy - 6, cx - 4, cy + 7, cx + 6, cy + 0.5, c); }
void SymStop(Canvas& cv, int cx, int cy, int c) { cv.Fill(cx - 5, cy - 5, 11, 11, c); }
void SymPause(Canvas& cv, int cx, int cy, int c) {
  cv.Fill(cx - 5, cy - 6, 4, 13, c);
  cv.Fill(cx + 2, cy - 6, 4, 13, c);
}
void SymFF(Canvas& cv, int cx, int cy, int c) {
  Triangle(cv, cx - 9, cy - 6, cx - 9, cy + 7, cx, cy + 0.5, c);
  Triangle(cv, cx, cy - 6, cx, cy + 7, cx + 9, cy + 0.5, c);
}
void SymRew(Canvas& cv, int cx, int cy, int c) {
  Triangle(cv, cx + 9, cy - 6, cx + 9, cy + 7, cx, cy + 0.5, c);
  Triangle(cv, cx, cy - 6, cx, cy + 7, cx - 9, cy + 0.5, c);
}
void SymBack(Canvas& cv, int cx, int cy, int c) {
  cv.Fill(cx - 8, cy - 6, 3, 13, c);
  Triangle(cv, cx + 7, cy - 6, cx + 7, cy + 7, cx - 4, cy + 0.5, c);
}
void SymShuffle(Canvas& cv, int cx, int cy, int c) {
  for (int t = 0; t < 2; ++t) {
    cv.Line(cx - 9, cy - 4 + t, cx - 4, cy - 4 + t, c);
    cv.Line(cx - 4, cy - 4 + t, cx + 3, cy + 3 + t, c);
    cv.Line(cx - 9, cy + 3 + t, cx - 4, cy + 3 + t, c);
    cv.Line(cx - 4, cy + 3 + t, cx + 3, cy - 4 + t, c);
  }
  Triangle(cv, cx + 3, cy - 7, cx + 3, cy + 0, cx + 8, cy - 3.5, c);
  Triangle(cv, cx + 3, cy + 1, cx + 3, cy + 8, cx + 8, cy + 4.5, c);
}

void IconFolder(Canvas& cv, int cx, int cy, int c, int body) {
  cv.Fill(cx - 9, cy - 5, 7, 2, c);
  cv.Fill(cx - 9, cy - 3, 19, 10, c);
  cv.Fill(cx - 8, cy - 2, 17, 8, body);
}
void IconDisk(Canvas& cv, int cx, int cy, int c) {
  cv.Fill(cx - 7, cy - 7, 15, 15, c);
  cv.Fill(cx - 4, cy - 7, 9, 5, WHITE);
  cv.Fill(cx + 1, cy - 6, 2, 3, c);
  cv.Fill(cx - 5, cy + 1, 11, 6, PALE);
  cv.HLine(cx - 3, cy + 3, 7, c);
}
void IconQuestion(Canvas& cv, int cx, int cy, int c) { TextCentred(cv, cx + 1, cy - 7, "sans_14b", "?", c); }

// ---- The bitmaps -----------------------------------------------------------

Canvas Buttons() {
  Canvas cv(320, 53, DESK);
  // Requester buttons, 74 x 27: default button normal/pressed at columns 0
  // and 10, plain button normal/pressed at 20 and 30.
  for (int k = 0; k < 4; ++k) {
    const int x = k * 80;
    const bool pressed = k % 2 == 1;
    ButtonFace(cv, x, 0, 74, 27, pressed);
    if (k < 2) {
      // The default button carries an inner ring in the window frame colour.
      cv.Frame(x + 4, 4, 66, 19, pressed ? DTEAL : MID);
    }
  }
  // Bar buttons of the top bar, 57 x 22: export and import, normal/pressed.
  const Icon exportIcon = [](Canvas& c, int cx, int cy, int ink) {
    IconDisk(c, cx - 10, cy, ink);
    c.Fill(cx + 1, cy - 1, 8, 3, ink);
    Triangle(c, cx + 8, cy - 5, cx + 8, cy + 6, cx + 14, cy + 0.5, ink);
  };
  const Icon importIcon = [](Canvas& c, int cx, int cy, int ink) {
    IconFolder(c, cx + 8, cy, ink, PALE);
    c.Fill(cx - 14, cy - 1, 8, 3, ink);
    Triangle(c, cx - 7, cy - 5, cx - 7, cy + 6, cx - 1, cy + 0.5, ink);
  };
  ButtonWithIcon(cv, 0, 27, 57, 22, false, exportIcon);
  ButtonWithIcon(cv, 64, 27, 57, 22, true, exportIcon);
  ButtonWithIcon(cv, 128, 27, 57, 22, false, importIcon);
  ButtonWithIcon(cv, 192, 27, 57, 22, true, importIcon);
  // A plain bar button face for text labels.
  ButtonFace(cv, 256, 27, 57, 22, false);
  // Rows 49..52: the engraved groove used under button rows.
  cv.HLine(0, 50, 320, DTEAL);
  cv.HLine(0, 51, 320, PALE);
  return cv;
}

Canvas Pattern() {
  Canvas cv(32, 32, GREY);
  // A quiet woven texture: a sparse diagonal weave in the frame colour with
  // pale glints, seamless across tile edges.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int d = (x + y) & 7, e = (x - y + 64) & 7;
      if (d == 0 && (y & 1) == 0) cv.Set(x, y, MID);
      if (e == 0 && (x & 3) == 1) cv.Set(x, y, PALE);
    }
  return cv;
}

// Images in rows 0..11, masks (15 = opaque) in rows 12..23.
Canvas FileGFX() {
  Canvas cv(288, 24, 0);
  auto icon = [&](int col, const std::function<void(Canvas&)>& draw) {
    Canvas img(32, 12, CLEAR);
    draw(img);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 32; ++x) {
        const int c = img.Get(x, y);
        cv.Set(col * 8 + x, y, c < 0 ? 0 : c);
        cv.Set(col * 8 + x, 12 + y, c < 0 ? 0 : WHITE);
      }
  };
  auto selBack = [](Canvas& c) { c.Fill(0, 0, 24, 12, NAVY); };
  auto file = [](Canvas& c, bool sel) {
    c.Poly({{4, 0}, {12, 0}, {16, 4}, {16, 12}, {4, 12}}, BLK);
    c.Poly({{5, 1}, {11, 1}, {15, 5}, {15, 11}, {5, 11}}, WHITE);
    c.Poly({{11, 1}, {15, 5}, {11, 5}}, GREY);
    // A note on the sheet: it is a MIDI file.
    c.Fill(10, 6, 1, 4, BLK);
    c.Fill(8, 8, 3, 2, BLK);
    c.Set(11, 6, BLK);
    if (sel) c.Fill(18, 4, 3, 4, WHITE);
  };
  auto folder = [](Canvas& c, bool sel) {
    c.Fill(2, 1, 7, 2, BLK);
    c.Fill(2, 3, 18, 9, BLK);
    c.Fill(3, 2, 5, 1, PINK);
    c.Fill(3, 4, 16, 7, PINK);
    c.HLine(3, 4, 16, WHITE);
    if (sel) c.Fill(21, 5, 3, 3, WHITE);
  };
  auto disk = [](Canvas& c, bool sel) {
    c.Fill(1, 2, 21, 9, BLK);
    c.Fill(2, 3, 19, 7, GREY);
    c.HLine(2, 3, 19, WHITE);
    c.Fill(15, 7, 4, 2, RED);
    c.Fill(4, 6, 8, 1, BLK);
    if (sel) c.Fill(23, 5, 3, 3, WHITE);
  };
  auto floppy = [](Canvas& c, bool sel) {
    c.Fill(4, 0, 13, 12, BLK);
    c.Fill(5, 1, 11, 10, BLUE);
    c.Fill(7, 1, 7, 4, WHITE);
    c.Fill(11, 2, 2, 2, BLK);
    c.Fill(7, 7, 7, 4, PALE);
    if (sel) c.Fill(19, 5, 3, 3, WHITE);
  };
  auto parent = [](Canvas& c) {
    c.Fill(2, 3, 18, 9, BLK);
    c.Fill(3, 4, 16, 7, PINK);
    Triangle(c, 11, 0, 5, 6, 17, 6, BLK);
    Triangle(c, 11, 2, 7, 6, 15, 6, WHITE);
    c.Fill(9, 6, 5, 4, WHITE);
  };
  icon(0, [&](Canvas& c) { file(c, false); });
  icon(4, [&](Canvas& c) { selBack(c); file(c, true); });
  icon(8, [&](Canvas& c) { folder(c, false); });
  icon(12, [&](Canvas& c) { selBack(c); folder(c, true); });
  icon(16, [&](Canvas& c) { disk(c, false); });
  icon(20, [&](Canvas& c) { selBack(c); disk(c, true); });
  icon(24, [&](Canvas& c) { floppy(c, false); });
  icon(28, [&](Canvas& c) { selBack(c); floppy(c, true); });
  icon(32, parent);
  return cv;
}

// Arrow buttons 16 x 15: normal, pressed and inactive faces (columns 0, 2,
// 4) pointing up, down, left and right (rows 0, 15, 30, 45).
Canvas Arrows() {
  Canvas cv(48, 60, DESK);
  for (int dir = 0; dir < 4; ++dir)
    for (int face = 0; face < 3; ++face) {
      const int x = face * 16, y = dir * 15;
      ButtonFace(cv, x, y, 16, 15, face == 1);
      const int ink = face == 2 ? DTEAL : BLK;
      const double cx = x + 7.5 + (face == 1), cy = y + 7 + (face == 1);
      switch (dir) {
        case 0: Triangle(cv, cx - 4, cy + 2.5, cx + 4, cy + 2.5, cx, cy - 2.5, ink); break;
        case 1: Triangle(cv, cx - 4, cy - 2, cx + 4, cy - 2, cx, cy + 3, ink); break;
        case 2: Triangle(cv, cx + 2.5, cy - 4, cx + 2.5, cy + 4.5, cx - 2.5, cy + 0.25, ink); break;
        default: Triangle(cv, cx - 2, cy - 4, cx - 2, cy + 4.5, cx + 3, cy + 0.25, ink); break;
      }
    }
  return cv;
}

// A masked sprite: image at x 0, mask at x = maskX (15 where opaque).
void PutMasked(Canvas& cv, const Canvas& img, int x, int y, int maskX) {
  for (int j = 0; j < img.h; ++j)
    for (int i = 0; i < img.w; ++i) {
      const int c = img.Get(i, j);
      cv.Set(x + i, y + j, c < 0 ? 0 : c);
      cv.Set(maskX + i, y + j, c < 0 ? 0 : WHITE);
    }
}

Canvas QuorQ() {
  Canvas cv(160, 53, 0);
  Canvas img(80, 53, CLEAR);
  // A bold letter Q: black outline, blue-to-white body, red tail.
  img.Disc(38, 25, 25, BLK);
  img.Disc(38, 25, 23, BLUE);
  img.Ring(38, 25, 17, 23, NAVY);
  img.Ring(38, 25, 20, 23, BLUE);
  img.Ring(38, 25, 21.5, 23, PALE);
  img.Disc(38, 25, 14, BLK);
  img.Disc(38, 25, 12.5, CLEAR);
  img.Poly({{44, 34}, {52, 30}, {72, 50}, {64, 53}}, BLK);
  img.Poly({{46, 34}, {52, 32}, {70, 49}, {65, 51}}, RED);
  img.Line(47, 34, 65, 50, PINK);
  PutMasked(cv, img, 0, 0, 80);
  return cv;
}

Canvas InfoGFX() {
  Canvas cv(160, 97, 0);
  auto symbol = [&](int x, int y, int h, const std::function<void(Canvas&)>& draw) {
    Canvas img(40, h, CLEAR);
    draw(img);
    PutMasked(cv, img, x, y, x + 40);
  };
  // Information: a blue disc with a white "i".
  symbol(0, 0, 48, [](Canvas& c) {
    c.Disc(20, 22, 19, BLK);
    c.Disc(20, 22, 17.5, BLUE);
    c.Disc(18, 17, 9, NAVY);
    c.Ring(20, 22, 15, 17.5, PALE);
    c.Disc(20, 12, 3, WHITE);
    c.Fill(17, 18, 6, 15, WHITE);
    c.Fill(15, 18, 3, 2, WHITE);
    c.Fill(15, 31, 10, 2, WHITE);
  });
  // Warning: a yellowish-pink triangle with "!".
  symbol(80, 0, 48, [](Canvas& c) {
    c.Poly({{20, 2}, {39, 42}, {1, 42}}, BLK);
    c.Poly({{20, 6}, {36, 40}, {4, 40}}, PINK);
    c.Poly({{20, 10}, {33, 38}, {7, 38}}, WHITE);
    c.Fill(18, 16, 5, 14, BLK);
    c.Fill(18, 32, 5, 4, BLK);
  });
  // Question: a teal disc with "?".
  symbol(0, 48, 49, [](Canvas& c) {
    c.Disc(20, 23, 19, BLK);
    c.Disc(20, 23, 17.5, TEAL);
    c.Ring(20, 23, 15, 17.5, PALE);
    TextCentred(c, 21, 15, "sans_14b", "?", WHITE, DTEAL);
  });
  // Error: a red octagon with a white bar.
  symbol(80, 48, 49, [](Canvas& c) {
    c.Poly({{12, 4}, {28, 4}, {39, 15}, {39, 31}, {28, 42}, {12, 42}, {1, 31}, {1, 15}}, BLK);
    c.Poly({{13, 6}, {27, 6}, {37, 16}, {37, 30}, {27, 40}, {13, 40}, {3, 30}, {3, 16}}, RED);
    c.Poly({{14, 9}, {26, 9}, {34, 17}, {34, 29}, {26, 37}, {14, 37}, {6, 29}, {6, 17}}, DRED);
    c.Fill(9, 20, 22, 6, WHITE);
  });
  return cv;
}

// Fader knobs, 18 rows: channel knob 17 wide, master knob 21 wide; normal
// at x 0, held at x 24.
Canvas VolBut() {
  Canvas cv(48, 36, DESK);
  for (int k = 0; k < 2; ++k)
    for (int held = 0; held < 2; ++held) {
      const int w = k == 0 ? 17 : 21, x = held * 24, y = k * 18;
      cv.Fill(x, y, w, 18, held ? PALE : GREY);
      cv.Frame(x, y, w, 18, BLK);
      cv.Bevel(x + 1, y + 1, w - 2, 16, WHITE, MID);
      // Grip lines and the centre mark.
      for (int g = 0; g < 3; ++g) {
        cv.HLine(x + 3, y + 4 + g * 2, w - 6, MID);
        cv.HLine(x + 3, y + 12 + g * 2, w - 6, MID);
      }
      cv.HLine(x + 2, y + 8, w - 4, held ? RED : BLK);
      cv.HLine(x + 2, y + 9, w - 4, held ? DRED : SLATE);
    }
  return cv;
}

// On/off/solo button faces, 21 x 13: solo 0, off pressed 3, off 6, on
// pressed 9, on 12, solo pressed 15.
Canvas OnOff() {
  Canvas cv(144, 13, DESK);
  struct Face {
    int col;
    const char* text;
    int led;
    bool pressed;
  } faces[] = {{0, "S", PINK, false}, {3, "", SLATE, true},  {6, "", SLATE, false},
               {9, "", RED, true},    {12, "", RED, false}, {15, "S", PINK, true}};
  for (const Face& f : faces) {
    const int x = f.col * 8;
    ButtonFace(cv, x, 0, 21, 13, f.pressed);
    const int d = f.pressed ? 1 : 0;
    if (f.text[0]) {
      TextCentred(cv, x + 11 + d, 3 + d, "mini_bold", f.text, WHITE, DPURP);
    } else {
      cv.Fill(x + 7 + d, 4 + d, 7, 5, BLK);
      cv.Fill(x + 8 + d, 5 + d, 5, 3, f.led);
      if (f.led == RED) cv.HLine(x + 8 + d, 5 + d, 3, PINK);
    }
  }
  return cv;
}

Canvas PianoOc() {
  Canvas cv(112, 67, WHITE);
  for (int k = 0; k < 7; ++k) {
    const int x = k * 16;
    cv.VLine(x, 0, 67, BLK);
    cv.HLine(x, 66, 16, BLK);
    cv.VLine(x + 1, 0, 65, PALE);
    cv.HLine(x + 1, 64, 15, GREY);
    cv.HLine(x + 1, 65, 15, MID);
  }
  // Black keys centred on the semitone positions 16, 32, 64, 80, 96.
  for (int c : {16, 32, 64, 80, 96}) {
    const int x = c - 5;
    cv.Fill(x, 0, 10, 40, BLK);
    cv.Fill(x + 1, 0, 8, 38, SLATE);
    cv.VLine(x + 2, 0, 37, MID);
    cv.HLine(x + 1, 37, 8, BLK);
  }
  return cv;
}

// Key dots, 10 x 8 each at byte columns 0, 2, 4, 6, 8, 10: white-key dots
// lit (song) 2, unlit 6, lit (input) 10; black-key dots lit (song) 0, unlit
// 4, lit (input) 8. Each sits on its key's own colours.
Canvas Prikker() {
  Canvas cv(96, 8, WHITE);
  const int dots[6] = {GREY, PINK, MID, BLK, TEAL, DPURP};
  for (int k = 0; k < 6; ++k) {
    const int x = k * 16;
    const bool black = k >= 3;
    if (black) {
      cv.Fill(x, 0, 10, 8, SLATE);
      cv.VLine(x + 2, 0, 8, MID);
    } else {
      cv.Fill(x, 0, 10, 8, WHITE);
      cv.VLine(x, 0, 8, BLK);  // the key edge under the dot's left column
      cv.VLine(x + 1, 0, 8, PALE);
    }
    cv.Disc(x + 5, 4, 3.6, black ? BLK : MID);
    cv.Disc(x + 5, 4, 2.7, dots[k]);
    if (k != 1 && k != 4) cv.Set(x + 4, 3, WHITE);
  }
  return cv;
}

// The meter face, 21 x 49 at x 0: segments at rows 46 - 2k for k = 1..20,
// columns 4..16, unlit colour 8 with black lines between.
Canvas VUMeter() {
  Canvas cv(32, 49, DESK);
  cv.Fill(0, 0, 21, 49, SLATE);
  cv.Frame(0, 0, 21, 49, BLK);
  cv.Bevel(1, 1, 19, 47, MID, BLK);
  cv.Fill(3, 3, 15, 43, BLK);
  for (int k = 1; k <= 20; ++k) cv.HLine(4, 46 - 2 * k, 13, DPURP);
  // Scale ticks at the sides every five segments.
  for (int k = 5; k <= 20; k += 5) {
    cv.Set(2, 46 - 2 * k, PALE);
    cv.Set(18, 46 - 2 * k, PALE);
  }
  // The unused right part of the last byte column repeats the background.
  return cv;
}

// Rotary knobs 23 x 17, fifteen positions stacked with a stride of 16 rows;
// normal at x 0, held at x 24.
Canvas SkrueBut() {
  Canvas cv(48, 241, DESK);
  for (int held = 0; held < 2; ++held)
    for (int p = 0; p < 15; ++p) {
      const int x = held * 24, y = p * 16;
      Canvas k(23, 17, DESK);
      // Scale dots around the knob.
      for (int t = 0; t < 15; t += 7) {
        const double a = (-135.0 + t * 270.0 / 14) * M_PI / 180;
        k.Set(static_cast<int>(std::lround(11 + 10 * std::sin(a))), static_cast<int>(std::lround(8.5 - 8 * std::cos(a))), PALE);
      }
      k.Disc(11.5, 8.5, 7.6, BLK);
      k.Disc(11.5, 8.5, 6.6, held ? PALE : GREY);
      k.Disc(10.5, 7.5, 4.2, held ? WHITE : PALE);
      k.Disc(11.5, 8.5, 3.2, held ? PALE : GREY);
      const double a = (-135.0 + p * 270.0 / 14) * M_PI / 180;
      const int ex = static_cast<int>(std::lround(11.5 + 6.3 * std::sin(a) - 0.5));
      const int ey = static_cast<int>(std::lround(8.5 - 6.3 * std::cos(a) - 0.5));
      const int mx = static_cast<int>(std::lround(11.5 + 2.0 * std::sin(a) - 0.5));
      const int my = static_cast<int>(std::lround(8.5 - 2.0 * std::cos(a) - 0.5));
      k.Line(mx, my, ex, ey, held ? RED : BLK);
      cv.Blit(k, x, y);
    }
  return cv;
}

// Bar buttons 57 x 22 (quit 58): help, save, load configuration and shuffle
// in the first band, load and quit in the third; pressed faces below each.
Canvas DeskGad() {
  Canvas cv(256, 85, DESK);
  const Icon help = [](Canvas& c, int cx, int cy, int ink) { IconQuestion(c, cx, cy, ink); };
  const Icon saveCfg = [](Canvas& c, int cx, int cy, int ink) {
    IconDisk(c, cx - 6, cy, ink);
    c.Fill(cx + 5, cy - 7, 3, 9, ink);
    Triangle(c, cx + 2, cy + 2, cx + 11, cy + 2, cx + 6.5, cy + 7, ink);
  };
  const Icon loadCfg = [](Canvas& c, int cx, int cy, int ink) {
    IconDisk(c, cx - 6, cy, ink);
    c.Fill(cx + 5, cy - 2, 3, 9, ink);
    Triangle(c, cx + 2, cy - 2, cx + 11, cy - 2, cx + 6.5, cy - 7, ink);
  };
  const Icon shuffle = [](Canvas& c, int cx, int cy, int ink) { SymShuffle(c, cx, cy, ink); };
  const Icon load = [](Canvas& c, int cx, int cy, int ink) {
    IconFolder(c, cx - 1, cy, ink, PINK);
    c.Fill(cx - 1, cy - 1, 2, 5, ink);
    c.Fill(cx - 3, cy + 1, 3, 3, ink);
  };
  const Icon quit = [](Canvas& c, int cx, int cy, int ink) {
    c.Fill(cx - 6, cy - 7, 11, 15, ink);
    c.Fill(cx - 4, cy - 5, 7, 12, DRED);
    c.Set(cx + 1, cy + 1, WHITE);
    c.Fill(cx + 7, cy - 1, 5, 3, ink);
    Triangle(c, cx + 11, cy - 4, cx + 11, cy + 5, cx + 15, cy + 0.5, ink);
  };
  const Icon band1[4] = {help, saveCfg, loadCfg, shuffle};
  for (int i = 0; i < 4; ++i) {
    ButtonWithIcon(cv, i * 64, 0, 57, 22, false, band1[i]);
    ButtonWithIcon(cv, i * 64, 22, 57, 22, true, band1[i]);
  }
  ButtonWithIcon(cv, 0, 44, 57, 22, false, load);
  ButtonWithIcon(cv, 64, 44, 57, 22, true, load);
  ButtonWithIcon(cv, 128, 44, 58, 22, false, quit);
  ButtonWithIcon(cv, 192, 44, 58, 22, true, quit);
  // Rows 66..84: the product's name plate.
  cv.Fill(0, 66, 256, 19, SLATE);
  cv.Frame(0, 66, 256, 19, BLK);
  cv.Bevel(1, 67, 254, 17, MID, BLK);
  TextCentred(cv, 128, 68, "sans_14b", "SEQDECK", WHITE, BLK);
  return cv;
}

// Channel number tiles 23 x 19 in 24-pixel slots, channels 1..16.
Canvas TopNum() {
  Canvas cv(384, 19, DESK);
  for (int k = 1; k <= 16; ++k) {
    const int x = (k - 1) * 24;
    cv.Fill(x, 0, 23, 19, SLATE);
    cv.Frame(x, 0, 23, 19, BLK);
    cv.Bevel(x + 1, 1, 21, 17, MID, BLK);
    TextCentred(cv, x + 12, 2, "sans_14b", std::to_string(k), WHITE, BLK);
  }
  return cv;
}

// Check boxes (rows 0..20) and radio buttons (rows 21..35), 24 pixels a face:
// columns 0 not-chosen pressed, 3 chosen pressed, 6 chosen, 9 not chosen,
// 12 unavailable.
Canvas ChkMark() {
  Canvas cv(128, 36, GREY);
  for (int f = 0; f < 5; ++f) {
    const int x = f * 24;
    const bool chosen = f == 1 || f == 2, pressed = f <= 1, off = f == 4;
    // Check box 13 x 13 centred in 24 x 21.
    const int bx = x + 5, by = 4;
    cv.Fill(bx, by, 13, 13, off ? GREY : (pressed ? PALE : WHITE));
    cv.Bevel(bx, by, 13, 13, MID, WHITE);
    cv.Bevel(bx + 1, by + 1, 11, 11, BLK, PALE);
    if (chosen) {
      const int ink = BLK;
      for (int t = 0; t < 2; ++t) {
        cv.Line(bx + 3, by + 6 + t, bx + 5, by + 8 + t, ink);
        cv.Line(bx + 5, by + 8 + t, bx + 10, by + 3 + t, ink);
      }
    }
    if (off) {
      cv.Line(bx + 3, by + 3, bx + 9, by + 9, MID);
      cv.Line(bx + 9, by + 3, bx + 3, by + 9, MID);
    }
    // Radio 12 x 12 circle centred in 24 x 15.
    const double cx = x + 11.5, cy = 21 + 7.5;
    cv.Disc(cx, cy, 6.3, MID);
    cv.Disc(cx + 0.6, cy + 0.6, 5.6, WHITE);
    cv.Disc(cx, cy, 5.3, BLK);
    cv.Disc(cx, cy, 4.4, off ? GREY : (pressed ? PALE : WHITE));
    if (chosen) {
      cv.Disc(cx, cy, 2.6, BLK);
      cv.Set(static_cast<int>(cx) - 1, static_cast<int>(cy) - 1, MID);
    }
    if (off) cv.Disc(cx, cy, 1.6, MID);
  }
  return cv;
}

// Slider knob 40 x 13 for the tempo and transpose sliders, normal at x 0 and
// held at x 40. The value is written on it.
void SliderKnob(Canvas& cv, int x, int y, bool held) {
  cv.Fill(x, y, 40, 13, held ? PALE : TEAL);
  cv.Frame(x, y, 40, 13, BLK);
  cv.Bevel(x + 1, y + 1, 38, 11, WHITE, DTEAL);
  cv.Fill(x + 4, y + 3, 32, 7, held ? WHITE : PALE);
  cv.Bevel(x + 4, y + 3, 32, 7, DTEAL, WHITE);
  cv.VLine(x + 2, y + 4, 5, DTEAL);
  cv.VLine(x + 37, y + 4, 5, DTEAL);
}

Canvas TempoBut() {
  Canvas cv(80, 13, DESK);
  SliderKnob(cv, 0, 0, false);
  SliderKnob(cv, 40, 0, true);
  return cv;
}

Canvas Veltrac() {
  Canvas cv(128, 62, DESK);
  // Emblem: a chevron V in a bevelled shield, with the maker's name below.
  cv.Poly({{34, 2}, {94, 2}, {94, 30}, {64, 44}, {34, 30}}, BLK);
  cv.Poly({{36, 4}, {92, 4}, {92, 29}, {64, 42}, {36, 29}}, NAVY);
  cv.Poly({{38, 6}, {90, 6}, {90, 28}, {64, 40}, {38, 28}}, BLUE);
  cv.Poly({{44, 9}, {53, 9}, {64, 30}, {75, 9}, {84, 9}, {67, 37}, {61, 37}}, WHITE);
  cv.Poly({{46, 10}, {52, 10}, {64, 33}, {76, 10}, {82, 10}, {66, 35}, {62, 35}}, PALE);
  cv.HLine(38, 6, 52, PALE);
  TextCentred(cv, 64, 45, "sans_14b", "VELTRAC", WHITE, BLK);
  return cv;
}

// Instrument buttons 21 x 13, one per channel (row 13 (k - 1)), normal at
// x 0 and pressed at x 24: a small keyboard with the channel number.
Canvas InstBut() {
  Canvas cv(48, 208, DESK);
  for (int k = 1; k <= 16; ++k)
    for (int pressed = 0; pressed < 2; ++pressed) {
      const int x = pressed * 24, y = (k - 1) * 13, d = pressed;
      ButtonFace(cv, x, y, 21, 13, pressed);
      TextCentred(cv, x + 11 + d, y + 3 + d, "mini", std::to_string(k), BLK);
    }
  return cv;
}

Canvas QuorInfo() {
  Canvas cv(320, 240, BLK);
  // Title band, rows 0..22 (also used on its own by the installer).
  cv.Dither(0, 0, 320, 23, NAVY, BLUE, [](int x, int y) { return 16 - std::abs(y - 11) * 16 / 12 - (x % 3 == 0); });
  cv.HLine(0, 22, 320, PALE);
  TextCentred(cv, 160, 4, "sans_14b", "S E Q D E C K", WHITE, BLK);
  // Night sky gradient.
  cv.Dither(0, 23, 320, 217, BLK, NAVY, [](int, int y) { return std::min(16, y / 8); });
  // Stave lines with notes drifting over the keyboard.
  for (int l = 0; l < 5; ++l)
    for (int x = 0; x < 320; ++x) {
      const double yy = 70 + l * 7 + 10 * std::sin(x / 45.0);
      cv.Set(x, static_cast<int>(yy), MID);
    }
  struct Note {
    int x, step;
  } notes[] = {{108, 2}, {136, 5}, {164, 3}, {192, 7}, {220, 4}, {248, 6}, {276, 1}, {302, 5}};
  for (const Note& n : notes) {
    const double yy = 70 + n.step * 3.5 + 10 * std::sin(n.x / 45.0);
    cv.Disc(n.x, yy, 4.2, PINK);
    cv.Disc(n.x - 1, yy - 1, 1.5, WHITE);
    cv.VLine(n.x + 3, static_cast<int>(yy) - 20, 20, PINK);
    cv.Line(n.x + 3, static_cast<int>(yy) - 20, n.x + 9, static_cast<int>(yy) - 13, PINK);
  }
  // A keyboard in perspective at the bottom.
  const int top = 160;
  cv.Fill(0, top, 320, 80, SLATE);
  cv.HLine(0, top, 320, PALE);
  for (int k = 0; k < 20; ++k) {
    const int x = k * 16;
    cv.Fill(x + 1, top + 6, 15, 62, WHITE);
    cv.HLine(x + 1, top + 67, 15, GREY);
    cv.VLine(x + 1, top + 6, 61, PALE);
    const int n = k % 7;
    if (n != 2 && n != 6) {
      cv.Fill(x + 11, top + 6, 10, 38, BLK);
      cv.Fill(x + 12, top + 6, 8, 36, SLATE);
      cv.VLine(x + 13, top + 6, 35, MID);
    }
  }
  // Lit keys in the song's colours.
  for (int k : {4, 9, 11, 16}) cv.Fill(k * 16 + 4, top + 52, 9, 9, PINK);
  cv.Fill(0, top + 69, 320, 11, BLK);
  TextCentred(cv, 160, top + 69, "mini_bold", "STANDARD MIDI FILE PLAYER", PALE);
  // The letter logo stands at the head of the stave like a clef.
  cv.Disc(52, 84, 26, BLK);
  cv.Disc(52, 84, 24, BLUE);
  cv.Ring(52, 84, 22, 24, PALE);
  cv.Disc(52, 84, 15, BLK);
  cv.Disc(52, 84, 13, NAVY);
  cv.Poly({{60, 93}, {67, 88}, {86, 108}, {78, 112}}, BLK);
  cv.Poly({{62, 93}, {67, 90}, {84, 107}, {79, 110}}, RED);
  return cv;
}

Canvas Config() {
  Canvas cv(336, 67, GREY);
  // The three pictures of the configuration requester stand on its sunken
  // box, colour 10.
  // Flag, 64 x 60 at x 0: a pennant on a pole with "Aa" (the language).
  cv.Fill(0, 0, 64, 60, MID);
  cv.Fill(6, 2, 3, 57, BLK);
  cv.Fill(7, 2, 1, 56, PALE);
  cv.Disc(7.5, 2, 3, PINK);
  cv.Poly({{9, 6}, {60, 12}, {60, 40}, {9, 44}}, BLK);
  cv.Poly({{10, 8}, {58, 13}, {58, 38}, {10, 42}}, BLUE);
  cv.Poly({{10, 8}, {58, 13}, {58, 15}, {10, 11}}, PALE);
  cv.Poly({{10, 38}, {58, 35}, {58, 38}, {10, 42}}, NAVY);
  TextCentred(cv, 34, 17, "sans_14b", "Aa", WHITE, BLK);
  // Palette, 64 x 36 at x 64.
  cv.Fill(64, 0, 64, 36, MID);
  cv.Disc(96, 18, 17, BLK);
  cv.Disc(96, 18, 15.8, PALE);
  cv.Disc(86, 24, 4, MID);
  const int blobs[7] = {RED, BLUE, TEAL, PINK, PURP, NAVY, WHITE};
  for (int i = 0; i < 7; ++i) {
    const double a = (-160 + i * 40) * M_PI / 180;
    cv.Disc(96 + 10 * std::cos(a) + 2, 17 + 10 * std::sin(a), 3.4, BLK);
    cv.Disc(96 + 10 * std::cos(a) + 2, 17 + 10 * std::sin(a), 2.6, blobs[i]);
  }
  cv.Line(104, 28, 124, 8, BLK);
  cv.Line(105, 28, 125, 8, PURP);
  // Connection, 112 x 64 at x 128: a MIDI socket, a cable and a sound module.
  // The requester's driver panel covers its 20 leftmost columns from row 15
  // on, so the art keeps out of them.
  cv.Fill(128, 0, 112, 64, MID);
  cv.Disc(170, 18, 15, BLK);
  cv.Disc(170, 18, 13.5, PALE);
  cv.Disc(170, 18, 11, BLK);
  for (int i = 0; i < 5; ++i) {
    const double a = (180 + i * 45) * M_PI / 180;
    cv.Disc(170 + 7 * std::cos(a), 19 + 7 * std::sin(a), 1.5, PALE);
  }
  cv.Fill(168, 6, 5, 3, PALE);
  cv.VLine(170, 32, 9, BLK);
  for (int t = 0; t < 3; ++t) {
    for (int x = 170; x < 194; ++x) {
      const double yy = 40 + 5 * std::sin((x - 170) / 8.0) + t;
      cv.Set(x, static_cast<int>(yy), t == 1 ? PALE : BLK);
    }
  }
  cv.Fill(192, 26, 46, 30, BLK);
  cv.Fill(193, 27, 44, 28, SLATE);
  cv.Bevel(193, 27, 44, 28, PALE, BLK);
  cv.Fill(197, 31, 22, 7, BLK);
  cv.Fill(198, 32, 20, 5, TEAL);
  for (int i = 0; i < 5; ++i) cv.Disc(199 + i * 8, 47, 2.2, i == 4 ? RED : PALE);
  // Installation art, 96 x 67 at x 240: a floppy and a hard disk with an arrow.
  cv.Fill(240, 0, 96, 67, GREY);
  cv.Fill(246, 6, 36, 38, BLK);
  cv.Fill(247, 7, 34, 36, BLUE);
  cv.Fill(253, 7, 22, 13, WHITE);
  cv.Fill(268, 9, 4, 9, BLK);
  cv.Fill(252, 26, 24, 17, PALE);
  for (int l = 0; l < 3; ++l) cv.HLine(255, 30 + l * 4, 18, MID);
  cv.Fill(284, 24, 20, 7, BLK);
  Triangle(cv, 302, 17, 302, 38, 314, 27.5, BLK);
  cv.Fill(285, 25, 18, 5, PINK);
  Triangle(cv, 303, 21, 303, 34, 311, 27.5, PINK);
  cv.Fill(290, 44, 42, 20, BLK);
  cv.Fill(291, 45, 40, 18, MID);
  cv.Bevel(291, 45, 40, 18, PALE, SLATE);
  cv.Fill(296, 56, 12, 3, BLK);
  cv.Fill(322, 56, 4, 3, RED);
  return cv;
}

// Transport buttons 43 x 22, normal at x 0 and pressed at x 48, one band of
// 22 rows each: back, then rewind, stop, play, fast forward and pause, each
// followed by its dimmed band; then the time slider's knob (40 x 13, normal
// and held side by side). Every face starts on a row below 256.
Canvas TransPot() {
  Canvas cv(96, 255, DESK);
  using Sym = void (*)(Canvas&, int, int, int);
  int y = 0;
  auto face = [&](Sym sym, int x, bool pressed, int ink) {
    ButtonFace(cv, x, y, 43, 22, pressed);
    const int d = pressed ? 1 : 0;
    sym(cv, x + 21 + d, y + 11 + d, ink);
  };
  face(&SymBack, 0, false, BLK);
  face(&SymBack, 48, true, BLK);
  y += 22;
  const Sym syms[5] = {&SymRew, &SymStop, &SymPlay, &SymFF, &SymPause};
  for (int i = 0; i < 5; ++i) {
    face(syms[i], 0, false, BLK);
    face(syms[i], 48, true, i == 1 ? RED : WHITE);
    y += 22;
    face(syms[i], 0, false, DTEAL);
    face(syms[i], 48, true, DTEAL);
    y += 22;
  }
  SliderKnob(cv, 0, y, false);
  SliderKnob(cv, 48, y, true);
  return cv;
}

// Selector arrows 16 x 18: right-pointing normal/pressed at columns 0, 2;
// left-pointing at 4, 6.
Canvas SideArw() {
  Canvas cv(64, 18, DESK);
  for (int f = 0; f < 4; ++f) {
    const int x = f * 16;
    const bool pressed = f % 2 == 1, left = f >= 2;
    ButtonFace(cv, x, 0, 16, 18, pressed);
    const double cx = x + 8 + pressed, cy = 9 + pressed;
    if (left) {
      Triangle(cv, cx + 2, cy - 4, cx + 2, cy + 4, cx - 3, cy, BLK);
    } else {
      Triangle(cv, cx - 3, cy - 4, cx - 3, cy + 4, cx + 2, cy, BLK);
    }
  }
  return cv;
}

Canvas ConfBut() {
  Canvas cv(128, 22, DESK);
  const Icon gear = [](Canvas& c, int cx, int cy, int ink) {
    for (int i = 0; i < 8; ++i) {
      const double a = i * M_PI / 4;
      c.Disc(cx + 6.5 * std::cos(a), cy + 6.5 * std::sin(a), 2.2, ink);
    }
    c.Disc(cx, cy, 6, ink);
    c.Disc(cx, cy, 2.5, PALE);
  };
  ButtonWithIcon(cv, 0, 0, 57, 22, false, gear);
  ButtonWithIcon(cv, 64, 0, 57, 22, true, gear);
  return cv;
}

// Transport status symbols 32 x 22: stopped, playing, paused, fast forward,
// rewind, shuffle search.
Canvas Status() {
  Canvas cv(192, 22, BLK);
  using Sym = void (*)(Canvas&, int, int, int);
  const Sym syms[6] = {&SymStop, &SymPlay, &SymPause, &SymFF, &SymRew, &SymShuffle};
  const int cols[6] = {RED, BLUE, PINK, TEAL, TEAL, PURP};
  for (int i = 0; i < 6; ++i) {
    const int x = i * 32;
    cv.Fill(x, 0, 32, 22, SLATE);
    cv.Frame(x, 0, 32, 22, BLK);
    cv.Bevel(x + 1, 1, 30, 20, BLK, MID);
    cv.Fill(x + 3, 3, 26, 16, BLK);
    syms[i](cv, x + 16, 11, cols[i]);
    syms[i](cv, x + 15, 10, i == 0 || i == 2 ? WHITE : PALE);
    syms[i](cv, x + 16, 11, cols[i]);
  }
  return cv;
}

Canvas Import() {
  Canvas cv(96, 66, GREY);
  // A floppy disk pouring songs into a numbered library folder.
  cv.Fill(4, 4, 34, 34, BLK);
  cv.Fill(5, 5, 32, 32, BLUE);
  cv.Fill(11, 5, 20, 12, WHITE);
  cv.Fill(24, 7, 4, 8, BLK);
  cv.Fill(10, 23, 22, 14, PALE);
  TextCentred(cv, 21, 26, "mini_bold", "MID", BLK);
  for (int i = 0; i < 3; ++i) {
    const int nx = 42 + i * 9, ny = 22 + i * 6;
    cv.Disc(nx, ny, 3, PINK);
    cv.VLine(nx + 2, ny - 9, 9, PINK);
  }
  cv.Fill(38, 40, 14, 3, BLK);
  cv.Fill(44, 44, 41, 21, BLK);
  cv.Fill(44, 40, 16, 4, BLK);
  cv.Fill(45, 41, 14, 3, PINK);
  cv.Fill(45, 45, 39, 19, PINK);
  cv.HLine(45, 45, 39, WHITE);
  TextCentred(cv, 64, 50, "mini_bold", "000", PURP);
  return cv;
}

// A 16 x 22 ball: image at x 0, mask at x 16, a lit image at x 32.
Canvas BallArt() {
  Canvas cv(48, 22, 0);
  for (int lit = 0; lit < 2; ++lit) {
    Canvas img(16, 22, CLEAR);
    img.Disc(8, 12, 7.6, BLK);
    img.Disc(8, 12, 6.6, lit ? RED : BLUE);
    img.Disc(6.5, 10.5, 3.2, lit ? PINK : PALE);
    img.Disc(6, 10, 1.3, WHITE);
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 16; ++x) {
        const int c = img.Get(x, y);
        cv.Set(lit * 32 + x, y, c < 0 ? 0 : c);
        if (!lit) cv.Set(16 + x, y, c < 0 ? 0 : WHITE);
      }
  }
  return cv;
}

bool WritePng(const std::string& path, const Canvas& cv) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(cv.w), static_cast<png_uint_32>(cv.h), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color pal[16];
  for (int i = 0; i < 16; ++i)
    pal[i] = {static_cast<png_byte>(kPal[i][0] * 255 / 63), static_cast<png_byte>(kPal[i][1] * 255 / 63),
              static_cast<png_byte>(kPal[i][2] * 255 / 63)};
  png_set_PLTE(png, info, pal, 16);
  png_write_info(png, info);
  png_set_packing(png);
  std::vector<png_byte> row(static_cast<std::size_t>(cv.w));
  for (int y = 0; y < cv.h; ++y) {
    for (int x = 0; x < cv.w; ++x) row[static_cast<std::size_t>(x)] = static_cast<png_byte>(std::clamp(cv.Get(x, y), 0, 15));
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: gfxdraft FONTDIR OUTDIR\n";
    return 2;
  }
  for (const char* f : {"sans_10", "sans_14", "sans_14b", "mini", "mini_bold"}) LoadFont(argv[1], f);
  const std::string out = argv[2];
  const std::pair<const char*, Canvas> all[] = {
      {"buttons.png", Buttons()},   {"pattern.png", Pattern()},   {"filegfx.png", FileGFX()},
      {"arrows.png", Arrows()},     {"quor_q.png", QuorQ()},      {"info_gfx.png", InfoGFX()},
      {"volbut.png", VolBut()},     {"on_off.png", OnOff()},      {"piano_oc.png", PianoOc()},
      {"prikker.png", Prikker()},   {"vu_meter.png", VUMeter()},  {"skruebut.png", SkrueBut()},
      {"deskgad.png", DeskGad()},   {"top_num.png", TopNum()},    {"chkmark.png", ChkMark()},
      {"tempobut.png", TempoBut()}, {"veltrac.png", Veltrac()},   {"instbut.png", InstBut()},
      {"quorinfo.png", QuorInfo()}, {"config.png", Config()},     {"transpot.png", TransPot()},
      {"sidearw.png", SideArw()},   {"conf_but.png", ConfBut()},  {"status.png", Status()},
      {"import.png", Import()},     {"ball.png", BallArt()},
  };
  for (const auto& [name, cv] : all)
    if (!WritePng(out + "/" + name, cv)) {
      std::cerr << name << ": cannot write\n";
      return 1;
    }
  return 0;
}
