#pragma once
// Graphic attributes of a representation, a face or a primitive: two packed 32-bit words and the values
// kept beside them.
//
// Word 0: bits 24-31 colour index (255: the RGBA colour kept beside); 0x4000 and 0x10000 standard flags;
// bits 8-11 line thickness; 0x80 transparency; bits 4-5 surface type ((word0 >> 4) & 3: 3 volume, 2 skin,
// 1 lines, 0 none); 0x8 hidden; 0x1 first flag.
// Word 1: bits 0-7 opacity (255 opaque, used while the transparency bit is set).
// Beside: RGBA colour (and whether it was given), line type, inheritance mode.
//
// An attribute set gives a colour when its index is not 255 (an entry of the colour table) or when an RGBA
// colour was given with the index 255. A representation whose inheritance mode has the bit 4 imposes its
// colour on everything below it.
#pragma GCC visibility push(default)
class QorGraphicAttributeSet {
public:
  enum : unsigned int {
    ColorIndexShift = 24,
    StandardFlags = 0x14000u,
    ThicknessMask = 0xF00u,
    TransparencyBit = 0x80u,
    TypeMask = 0x30u,
    HiddenBit = 0x8u,
    FirstFlagBit = 0x1u,
    OpacityMask = 0xFFu
  };
  enum { TypeNone = 0, TypeLines = 1, TypeSkin = 2, TypeVolume = 3 };
  enum { InheritColor = 4 };

  // Words 0xFF014000 and 255: colour index 255 without RGBA colour (the colour is inherited), opaque.
  QorGraphicAttributeSet();
  QorGraphicAttributeSet(unsigned int iWord0, unsigned int iWord1);

  // The packed words (index 0 or 1; any other index reads 0 and writes nothing).
  unsigned int GetWord(int iIndex) const;
  void SetWord(int iIndex, unsigned int iValue);
  unsigned int GetFirstWord() const { return _w[0]; }
  unsigned int GetSecondWord() const { return _w[1]; }
  void SetFirstWord(unsigned int iValue) { _w[0] = iValue; }
  void SetSecondWord(unsigned int iValue) { _w[1] = iValue; }

  // Colour index 0-255 (values outside are clamped).
  int GetColorIndex() const { return int(_w[0] >> ColorIndexShift); }
  void SetColor(int iIndex);
  // RGBA components 0-255 (clamped); also sets the colour index to 255.
  void SetColorRGBA(int iRed, int iGreen, int iBlue, int iAlpha = 255);
  // 0 when no RGBA colour was given (outputs then hold the default grey 210, 210, 210, 255).
  int GetColorRGBA(int& oRed, int& oGreen, int& oBlue, int& oAlpha) const;
  // 1 when this set gives a colour (see above).
  int HasColor() const;
  // The colour this set gives, as 0-255 components; 0 (outputs untouched) when it gives none.
  int GetEffectiveColor(int& oRed, int& oGreen, int& oBlue) const;

  // Line thickness 0-15.
  int GetThickness() const { return int((_w[0] & ThicknessMask) >> 8); }
  void SetThickness(int iThickness);
  int GetLineType() const { return _lineType; }
  void SetLineType(int iLineType) { _lineType = iLineType; }

  int IsTransparent() const { return (_w[0] & TransparencyBit) ? 1 : 0; }
  void SetTransparency(int iOn);
  int GetOpacity() const { return int(_w[1] & OpacityMask); }
  void SetOpacity(int iOpacity);

  // Surface type (TypeVolume, TypeSkin, TypeLines, TypeNone).
  int GetType() const { return int((_w[0] & TypeMask) >> 4); }
  void SetType(int iType);

  int IsHidden() const { return (_w[0] & HiddenBit) ? 1 : 0; }
  void SetHidden(int iHidden);
  // (1, 0) hidden, (0, 0) shown.
  void SetShowMode(int iHidden, int iReserved = 0) { SetHidden(iHidden); }
  int GetFirstFlag() const { return (_w[0] & FirstFlagBit) ? 1 : 0; }
  void SetFirstFlag(int iOn);

  int GetInheritanceMode() const { return _inheritance; }
  void SetInheritanceMode(int iMode) { _inheritance = iMode; }

  bool operator==(const QorGraphicAttributeSet& o) const;
  bool operator!=(const QorGraphicAttributeSet& o) const { return !(*this == o); }

private:
  unsigned int _w[2];
  unsigned char _rgba[4];
  bool _hasRGBA;
  int _lineType;
  int _inheritance;
};

// The project's 256-entry colour table (indices 244-255 are the platform colours the system uses; 255 is
// the default grey). Index outside 0-255: 0 and the default grey.
int QorGetColorTableEntry(int iIndex, int& oRed, int& oGreen, int& oBlue);
#pragma GCC visibility pop
