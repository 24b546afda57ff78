// Graphic attribute words and the colour table.
#include "QorVisualization/QorGraphicAttributeSet.h"

#include <algorithm>
#include <cstring>

namespace
{
int Clamp255(int v) { return std::clamp(v, 0, 255); }

// The ranges follow each other without gaps and fill the whole table: 8 + 216 + 20 + 12 = 256
// entries.
struct ColorTable {
  unsigned char rgb[256][3];
  ColorTable()
  {
    static const unsigned char base[8][3] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                                             {0, 0, 255}, {255, 255, 0},   {255, 0, 255}, {0, 255, 255}};
    std::memcpy(rgb, base, sizeof base);
    // 8-223: a 6 x 6 x 6 colour cube.
    for (int i = 0; i < 216; ++i) {
      // Reads i as a three-digit number in base 6, red first. For i = 51 the digits are 1, 2, 3,
      // so entry 59 becomes (51, 102, 153).
      int r = i / 36, g = (i / 6) % 6, b = i % 6;
      rgb[8 + i][0] = (unsigned char)(r * 51);
      rgb[8 + i][1] = (unsigned char)(g * 51);
      rgb[8 + i][2] = (unsigned char)(b * 51);
    }
    // 224-243: a grey ramp.
    for (int i = 0; i < 20; ++i) {
      // Dividing by 19 makes the first of the 20 greys 0 and the last 255; i = 10 gives 134.
      unsigned char v = (unsigned char)(i * 255 / 19);
      rgb[224 + i][0] = rgb[224 + i][1] = rgb[224 + i][2] = v;
    }
    // 244-255: the platform colours.
    static const unsigned char platform[12][3] = {
        {0, 128, 255},   // 244 blue (centre lines)
        {255, 128, 0},   // 245 orange
        {230, 200, 0},   // 246 yellow
        {0, 170, 0},     // 247 green
        {0, 200, 200},   // 248 cyan
        {0, 0, 0},       // 249 black
        {128, 128, 128}, // 250 grey
        {255, 0, 0},     // 251 red
        {255, 0, 255},   // 252 magenta
        {0, 0, 255},     // 253 blue
        {255, 255, 255}, // 254 white
        {210, 210, 210}  // 255 default grey
    };
    std::memcpy(rgb[244], platform, sizeof platform);
  }
};
const ColorTable& Table()
{
  // Built on the first call and shared afterwards.
  static const ColorTable t;
  return t;
}
} // namespace

int QorGetColorTableEntry(int iIndex, int& oRed, int& oGreen, int& oBlue)
{
  const ColorTable& t = Table();
  // An index outside 0-255 falls back to entry 255 and makes the function return 0, so the outputs
  // are written in either case.
  int i = (iIndex >= 0 && iIndex <= 255) ? iIndex : 255;
  oRed = t.rgb[i][0];
  oGreen = t.rgb[i][1];
  oBlue = t.rgb[i][2];
  return i == iIndex ? 1 : 0;
}

// The top byte of the first word is colour index 255, which HasColor and GetEffectiveColor take as
// no table colour. With _hasRGBA false, a default set therefore has no colour.
QorGraphicAttributeSet::QorGraphicAttributeSet() : QorGraphicAttributeSet(0xFF014000u, 255u) {}

QorGraphicAttributeSet::QorGraphicAttributeSet(unsigned int iWord0, unsigned int iWord1)
    : _w{iWord0, iWord1}, _rgba{210, 210, 210, 255}, _hasRGBA(false), _lineType(0), _inheritance(0)
{
}

unsigned int QorGraphicAttributeSet::GetWord(int iIndex) const
{
  // An index other than 0 or 1 reads as 0, and SetWord ignores it.
  return (iIndex == 0 || iIndex == 1) ? _w[iIndex] : 0u;
}

void QorGraphicAttributeSet::SetWord(int iIndex, unsigned int iValue)
{
  if (iIndex == 0 || iIndex == 1) _w[iIndex] = iValue;
}

void QorGraphicAttributeSet::SetColor(int iIndex)
{
  // Replaces the top byte and keeps the other 24 bits: SetColor(3) turns 0xFF014000 into
  // 0x03014000. A stored RGBA colour is kept but yields to any index other than 255.
  _w[0] = (_w[0] & 0x00FFFFFFu) | (unsigned(Clamp255(iIndex)) << ColorIndexShift);
}

void QorGraphicAttributeSet::SetColorRGBA(int iRed, int iGreen, int iBlue, int iAlpha)
{
  _rgba[0] = (unsigned char)Clamp255(iRed);
  _rgba[1] = (unsigned char)Clamp255(iGreen);
  _rgba[2] = (unsigned char)Clamp255(iBlue);
  _rgba[3] = (unsigned char)Clamp255(iAlpha);
  _hasRGBA = true;
  // Index 255 is needed for the RGBA value to take effect, since GetEffectiveColor looks at the
  // table index first.
  SetColor(255);
}

int QorGraphicAttributeSet::GetColorRGBA(int& oRed, int& oGreen, int& oBlue, int& oAlpha) const
{
  oRed = _rgba[0];
  oGreen = _rgba[1];
  oBlue = _rgba[2];
  oAlpha = _rgba[3];
  return _hasRGBA ? 1 : 0;
}

int QorGraphicAttributeSet::HasColor() const { return (GetColorIndex() != 255 || _hasRGBA) ? 1 : 0; }

int QorGraphicAttributeSet::GetEffectiveColor(int& oRed, int& oGreen, int& oBlue) const
{
  int index = GetColorIndex();
  if (index != 255) return QorGetColorTableEntry(index, oRed, oGreen, oBlue), 1;
  // The outputs are left untouched here, so callers must test the result before using them.
  if (!_hasRGBA) return 0;
  oRed = _rgba[0];
  oGreen = _rgba[1];
  oBlue = _rgba[2];
  return 1;
}

void QorGraphicAttributeSet::SetThickness(int iThickness)
{
  // Clamped to 0-15 before the shift, so a large value cannot spill into neighbouring bits; 3 is
  // stored as 0x300.
  _w[0] = (_w[0] & ~ThicknessMask) | ((unsigned(std::clamp(iThickness, 0, 15)) << 8) & ThicknessMask);
}

void QorGraphicAttributeSet::SetTransparency(int iOn)
{
  if (iOn) _w[0] |= TransparencyBit;
  else _w[0] &= ~TransparencyBit;
}

void QorGraphicAttributeSet::SetOpacity(int iOpacity)
{
  // The opacity is independent of TransparencyBit, which only SetTransparency changes among these
  // setters.
  _w[1] = (_w[1] & ~unsigned(OpacityMask)) | unsigned(Clamp255(iOpacity));
}

void QorGraphicAttributeSet::SetType(int iType)
{
  // Keeps the two low bits instead of clamping: 5 is stored as 1.
  _w[0] = (_w[0] & ~TypeMask) | ((unsigned(iType) & 3u) << 4);
}

void QorGraphicAttributeSet::SetHidden(int iHidden)
{
  if (iHidden) _w[0] |= HiddenBit;
  else _w[0] &= ~HiddenBit;
}

void QorGraphicAttributeSet::SetFirstFlag(int iOn)
{
  if (iOn) _w[0] |= FirstFlagBit;
  else _w[0] &= ~FirstFlagBit;
}

bool QorGraphicAttributeSet::operator==(const QorGraphicAttributeSet& o) const
{
  // The RGBA bytes count only when the flag is set on both sides, so unused bytes cannot make two
  // sets differ.
  return _w[0] == o._w[0] && _w[1] == o._w[1] && _hasRGBA == o._hasRGBA &&
         (!_hasRGBA || std::memcmp(_rgba, o._rgba, 4) == 0) && _lineType == o._lineType &&
         _inheritance == o._inheritance;
}
