// The XML for Analysis dialect: the SOAP envelope, the inline schema, OlapInfo, Axes and
// CellData.

#include "cube/export/xhExportXML.h"

#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhHeaderNodes.h"

#include <cmath>

namespace {

// The inline schema in document order: nesting depth, element, attributes.
struct TXmlaSchemaElement {
  // The number of elements still open around this one, which WriteSchema uses to decide how many
  // to close. An entry may stand at most one deeper than the entry before it, since nothing fills
  // a gap.
  int Depth;
  const char *Name;
  // Copied into the tag without escaping: it is empty or begins with a blank, and its values must
  // already be valid XML.
  const char *Attributes;
};

// Built-in types by their XML Schema names (string and double in lower case: a schema
// reader knows no other).
const TXmlaSchemaElement XmlaSchema[] = {
    {0, "xsd:schema", " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""},
    {1, "xsd:complexType", " name=\"MemberType\""},
    {2, "xsd:attribute", " name=\"Hierarchy\" type=\"xsd:string\""},
    {2, "xsd:sequence", ""},
    {3, "xsd:element", " name=\"UName\" type=\"xsd:string\""},
    {3, "xsd:element", " name=\"Caption\" type=\"xsd:string\""},
    {3, "xsd:element", " name=\"LName\" type=\"xsd:string\""},
    {3, "xsd:element", " name=\"LNum\" type=\"xsd:unsignedInt\""},
    {3, "xsd:sequence", " maxOccurs=\"unbounded\" minOccurs=\"0\""},
    {4, "xsd:any", " processContents=\"lax\" maxOccurs=\"unbounded\""},
    {1, "xsd:complexType", " name=\"PropType\""},
    {2, "xsd:attribute", " name=\"name\" type=\"xsd:string\""},
    {1, "xsd:complexType", " name=\"TupleType\""},
    {2, "xsd:sequence", " maxOccurs=\"unbounded\""},
    {3, "xsd:element", " name=\"Member\" type=\"MemberType\""},
    {1, "xsd:complexType", " name=\"MembersType\""},
    {2, "xsd:attribute", " name=\"Hierarchy\" type=\"xsd:string\""},
    {2, "xsd:sequence", " maxOccurs=\"unbounded\""},
    {3, "xsd:element", " name=\"Member\" type=\"MemberType\""},
    {1, "xsd:complexType", " name=\"TuplesType\""},
    {2, "xsd:sequence", " maxOccurs=\"unbounded\""},
    {3, "xsd:element", " name=\"Tuple\" type=\"TupleType\""},
    {1, "xsd:complexType", " name=\"CrossProductType\""},
    {2, "xsd:choice", " minOccurs=\"0\" maxOccurs=\"unbounded\""},
    {3, "xsd:element", " name=\"Members\" type=\"MembersType\""},
    {3, "xsd:element", " name=\"Tuples\" type=\"TuplesType\""},
    {1, "xsd:complexType", " name=\"OlapInfo\""},
    {2, "xsd:sequence", " maxOccurs=\"unbounded\""},
    {3, "xsd:element", " name=\"AxesInfo\""},
    {4, "xsd:complexType", ""},
    {5, "xsd:sequence", " maxOccurs=\"unbounded\""},
    {6, "xsd:element", " name=\"AxisInfo\""},
    {7, "xsd:complexType", ""},
    {8, "xsd:attribute", " name=\"name\" type=\"xsd:string\""},
    {8, "xsd:sequence", " maxOccurs=\"unbounded\""},
    {9, "xsd:element", " name=\"HierarchyInfo\""},
    {10, "xsd:complexType", ""},
    {11, "xsd:attribute", " name=\"name\" type=\"xsd:string\""},
    {11, "xsd:sequence", ""},
    {12, "xsd:sequence", " maxOccurs=\"unbounded\""},
    {13, "xsd:element", " name=\"UName\" type=\"PropType\""},
    {13, "xsd:element", " name=\"Caption\" type=\"PropType\""},
    {13, "xsd:element", " name=\"LName\" type=\"PropType\""},
    {13, "xsd:element", " name=\"LNum\" type=\"PropType\""},
    {12, "xsd:sequence", " maxOccurs=\"unbounded\" minOccurs=\"0\""},
    {13, "xsd:any", " processContents=\"lax\" maxOccurs=\"unbounded\""},
    {3, "xsd:element", " name=\"CellInfo\""},
    {4, "xsd:complexType", ""},
    {5, "xsd:sequence", ""},
    {6, "xsd:sequence", " maxOccurs=\"unbounded\""},
    {7, "xsd:choice", ""},
    {8, "xsd:element", " name=\"Value\" type=\"PropType\""},
    {8, "xsd:element", " name=\"FmtValue\" type=\"PropType\""},
    {8, "xsd:element", " name=\"BackColor\" type=\"PropType\""},
    {8, "xsd:element", " name=\"ForeColor\" type=\"PropType\""},
    {8, "xsd:element", " name=\"FontName\" type=\"PropType\""},
    {8, "xsd:element", " name=\"FontSize\" type=\"PropType\""},
    {8, "xsd:element", " name=\"FontFlags\" type=\"PropType\""},
    {8, "xsd:element", " name=\"NonEmptyBehavior\" type=\"PropType\""},
    {8, "xsd:element", " name=\"SolveOrder\" type=\"PropType\""},
    {8, "xsd:element", " name=\"Updateable\" type=\"PropType\""},
    {8, "xsd:element", " name=\"Visible\" type=\"PropType\""},
    {8, "xsd:element", " name=\"Expression\" type=\"PropType\""},
    {6, "xsd:sequence", " maxOccurs=\"unbounded\" minOccurs=\"0\""},
    {7, "xsd:any", " processContents=\"lax\" maxOccurs=\"unbounded\""},
    {1, "xsd:complexType", " name=\"Axes\""},
    {2, "xsd:sequence", " maxOccurs=\"unbounded\""},
    {3, "xsd:element", " name=\"Axis\""},
    {4, "xsd:complexType", ""},
    {5, "xsd:attribute", " name=\"name\" type=\"xsd:string\""},
    {5, "xsd:choice", " minOccurs=\"0\" maxOccurs=\"unbounded\""},
    {6, "xsd:element", " name=\"CrossProduct\" type=\"CrossProductType\""},
    {6, "xsd:element", " name=\"Tuples\" type=\"TuplesType\""},
    {6, "xsd:element", " name=\"Members\" type=\"MembersType\""},
    {1, "xsd:complexType", " name=\"CellData\""},
    {2, "xsd:sequence", " maxOccurs=\"unbounded\""},
    {3, "xsd:element", " name=\"Cell\""},
    {4, "xsd:complexType", ""},
    {5, "xsd:attribute", " name=\"CellOrdinal\" type=\"xsd:unsignedInt\""},
    {5, "xsd:sequence", " maxOccurs=\"unbounded\""},
    {6, "xsd:choice", ""},
    {7, "xsd:element", " name=\"Value\""},
    {7, "xsd:element", " name=\"FmtValue\" type=\"xsd:string\""},
    {7, "xsd:element", " name=\"BackColor\" type=\"xsd:unsignedInt\""},
    {7, "xsd:element", " name=\"ForeColor\" type=\"xsd:unsignedInt\""},
    {7, "xsd:element", " name=\"FontName\" type=\"xsd:string\""},
    {7, "xsd:element", " name=\"FontSize\" type=\"xsd:unsignedShort\""},
    {7, "xsd:element", " name=\"FontFlags\" type=\"xsd:unsignedInt\""},
    {7, "xsd:element", " name=\"FormatString\" type=\"xsd:string\""},
    {7, "xsd:element", " name=\"NonEmptyBehavior\" type=\"xsd:unsignedShort\""},
    {7, "xsd:element", " name=\"SolveOrder\" type=\"xsd:unsignedInt\""},
    {7, "xsd:element", " name=\"Updateable\" type=\"xsd:unsignedInt\""},
    {7, "xsd:element", " name=\"Visible\" type=\"xsd:unsignedInt\""},
    {7, "xsd:element", " name=\"Expression\" type=\"xsd:string\""},
    {1, "xsd:element", " name=\"root\""},
    {2, "xsd:complexType", ""},
    {3, "xsd:sequence", " maxOccurs=\"unbounded\""},
    {4, "xsd:element", " name=\"OlapInfo\" type=\"OlapInfo\""},
    {4, "xsd:element", " name=\"Axes\" type=\"Axes\""},
    {4, "xsd:element", " name=\"CellData\" type=\"CellData\""},
};

// A name in unique-name brackets; a "]" inside is doubled, so "[a]]b]" is the one name "a]b".
QString XmlaName(const QString &Name) {
  // Just the closing bracket is doubled, since it alone could end the name early; "[" stays as it
  // is. The result is not yet escaped for XML, which Attr and WriteElement do when it is written.
  QString Result = Name;
  Result.replace(u']', u"]]"_qs);
  return u'[' + Result + u']';
}

} // namespace

// Everything that describes the cells is written before the first of them, and CellData stays open
// on return so that AnalysisCell can add to it. EndAnalysis closes the same elements in reverse,
// so a change to the nesting has to be made in both. The xsi prefix declared on CellData is the
// one the cells' type attribute uses.
void TVorantisGridExportToXML::BeginAnalysis() {
  OpenElement(u"SOAP-ENV:Envelope", u" xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
                                    "\n  SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"");
  OpenElement(u"SOAP-ENV:Body");
  OpenElement(u"ExecuteResponse", u" xmlns=\"urn:schemas-microsoft-com:xml-analysis\"");
  OpenElement(u"return");
  OpenElement(u"root");
  WriteSchema();
  WriteOlapInfo();
  WriteAxes();
  OpenElement(u"CellData", u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
  // An extra step on top of the one OpenElement made: with one blank per level CellData has 5
  // blanks and its cells 7. EndAnalysis must take it back before closing CellData, or the closing
  // tags would all stand one level too deep.
  ++FLevel;
}

void TVorantisGridExportToXML::EndAnalysis() {
  --FLevel;
  CloseElement(u"CellData");
  CloseElement(u"root");
  CloseElement(u"return");
  CloseElement(u"ExecuteResponse");
  CloseElement(u"SOAP-ENV:Body");
  CloseElement(u"SOAP-ENV:Envelope");
}

void TVorantisGridExportToXML::WriteSchema() {
  // Every element opens and closes on lines of its own; the ones still open close when
  // the next element stands no deeper.
  std::vector<const char *> Open;
  for (const TXmlaSchemaElement &E : XmlaSchema) {
    // Closes until as many elements are open as the entry's depth. After the first xsd:any at
    // depth 4 five are open; the next entry has depth 1, so four close (the any, two sequences and
    // the complexType) and xsd:schema stays. Two entries of the same depth close one, which makes
    // them siblings.
    while (int(Open.size()) > E.Depth) {
      CloseElement(QString::fromLatin1(Open.back()));
      Open.pop_back();
    }
    OpenElement(QString::fromLatin1(E.Name), QString::fromLatin1(E.Attributes));
    Open.push_back(E.Name);
  }
  // No entry follows to close the last branch, so what is still open, down to xsd:schema, closes
  // here.
  while (!Open.empty()) {
    CloseElement(QString::fromLatin1(Open.back()));
    Open.pop_back();
  }
}

QString TVorantisGridExportToXML::HierarchyName(const TIntegerArray &Dimensions, int Position) const {
  const TGridInfo *G = GridInfo();
  if (!G)
    return QString();
  for (int I = 0; I < Dimensions.Count(); ++I) {
    const int DimID = Dimensions.Items(I);
    const TDimensionState *State = G->DimensionState(DimID);
    // A dimension without a state counts as one level. Position is reduced by the levels of each
    // dimension passed: with dimensions of 2 and 3 levels, position 3 leaves 1 in the second,
    // giving its name and "1", while position 2 leaves 0 and gives its plain name.
    const int Levels = State ? State->HeaderLevelCount() : 1;
    // Tested before the level count, so that a first level gets the bare name and not the name
    // with a 0.
    if (Position == 0)
      return G->GetDimensionName(DimID);
    if (Position < Levels)
      return G->GetDimensionName(DimID) + QString::number(Position);
    Position -= Levels;
  }
  return QString();
}

void TVorantisGridExportToXML::WriteOlapInfo() {
  OpenElement(u"OlapInfo");
  // Without a cube name the whole CubeInfo is left out, not written empty.
  if (!FCubeName.isEmpty()) {
    OpenElement(u"CubeInfo");
    OpenElement(u"Cube");
    WriteElement(u"CubeName", FCubeName);
    CloseElement(u"Cube");
    CloseElement(u"CubeInfo");
  }
  OpenElement(u"AxesInfo");
  const TGridInfo *G = GridInfo();
  for (int Axis = 0; Axis < 2; ++Axis) {
    QString Attrs;
    Attr(Attrs, QLatin1String("name"), Axis == 0 ? u"Axis0" : u"Axis1");
    OpenElement(u"AxisInfo", Attrs);
    // Axis 0 is the columns and axis 1 the rows, as in WriteAxes. The depth counts header levels,
    // so a dimension of several levels gets a HierarchyInfo for each of them. Without grid
    // information it is 0 and the AxisInfo is written empty.
    const int Depth = !G ? 0 : Axis == 0 ? G->GetColumnHeaderDepth() : G->GetRowHeaderWidth();
    for (int P = 0; P < Depth; ++P) {
      const QString H = HierarchyName(Axis == 0 ? G->ShownColumnDimensions() : G->ShownRowDimensions(), P);
      Attrs.clear();
      Attr(Attrs, QLatin1String("name"), H);
      OpenElement(u"HierarchyInfo", Attrs);
      static const struct {
        const char16_t *Element;
        const char16_t *Property;
      } Properties[] = {{u"UName", u"MEMBER_UNIQUE_NAME"},
                        {u"Caption", u"MEMBER_CAPTION"},
                        {u"LName", u"LEVEL_UNIQUE_NAME"},
                        {u"LNum", u"LEVEL_NUMBER"}};
      for (const auto &Property : Properties) {
        Attrs.clear();
        const QString Element = QString::fromUtf16(Property.Element);
        Attr(Attrs, QLatin1String("name"), XmlaName(H) + u".["_qs + QString::fromUtf16(Property.Property) + u"]"_qs);
        // Written as a line because WriteElement would close an empty element in itself, and here
        // the opening and closing tags are both written out. For the hierarchy Region the UName
        // line carries the name [Region].[MEMBER_UNIQUE_NAME]; Attr has escaped it already.
        WriteLine(u"<"_qs + Element + Attrs + u"></"_qs + Element + u">"_qs);
      }
      CloseElement(u"HierarchyInfo");
    }
    CloseElement(u"AxisInfo");
  }
  CloseElement(u"AxesInfo");
  OpenElement(u"CellInfo");
  WriteLine(u"<Value name=\"VALUE\"></Value>");
  WriteLine(u"<FmtValue name=\"FORMATTED_VALUE\"></FmtValue>");
  WriteLine(u"<BackColor name=\"BACK_COLOR\"></BackColor>");
  WriteLine(u"<FormatString name=\"FORMAT_STRING\"></FormatString>");
  CloseElement(u"CellInfo");
  CloseElement(u"OlapInfo");
}

void TVorantisGridExportToXML::WriteTuples(const TLabelNodes *Tree, const TIntegerArray &Dimensions) {
  if (!Tree)
    return;
  // The path from the top level down, each entry with what its members' names need:
  // its caption and hierarchy, the "[caption]." of the entries above it and the
  // hierarchies from it up to the top, each made once from its parent's.
  struct TEntry {
    QString Caption, Hierarchy, Parents, Levels;
  };
  std::vector<TEntry> Path;
  // Reads Path as it stands at the call, so it must run after the leaf's entry has been added. The
  // members go from the top level down to the leaf.
  const auto WriteTuple = [&] {
    OpenElement(u"Tuple");
    const int K = int(Path.size());
    for (int I = 0; I < K; ++I) {
      const TEntry &E = Path[size_t(I)];
      QString Attrs;
      Attr(Attrs, QLatin1String("Hierarchy"), E.Hierarchy);
      OpenElement(u"Member", Attrs);
      // For North in hierarchy Region with Oslo below it in Region1, the leaf's UName is
      // [Region1].[North].[Oslo]: its own hierarchy, the captions above it, then its own caption.
      // Its LName is [Region1].[Region], from its own level up to the top.
      WriteElement(u"UName", XmlaName(E.Hierarchy) + u'.' + E.Parents + XmlaName(E.Caption));
      WriteElement(u"Caption", E.Caption);
      WriteElement(u"LName", E.Levels);
      WriteElement(u"LNum", QString::number(K - I));
      CloseElement(u"Member");
    }
    CloseElement(u"Tuple");
  };
  // Depth first with a stack of its own: header trees may be as deep as a hierarchy.
  // The node met at stack depth D has its entry at Path[D].
  struct TFrame {
    const TLabelNodes *List;
    int32_t Next;
  };
  std::vector<TFrame> Frames{{Tree, 0}};
  while (!Frames.empty()) {
    // F refers into Frames, and the push further down may move the vector's contents. That is why
    // Next is advanced before the push and F is not used after it.
    TFrame &F = Frames.back();
    if (F.Next >= F.List->Count()) {
      Frames.pop_back();
      continue;
    }
    const TLabelNode *N = F.List->Items(F.Next++);
    // Cuts off what the previous node left: its own entry if it was a sibling, and the entries
    // below this depth if a branch has just ended. The last entry is then the parent, or Path is
    // empty for a node of the top level.
    Path.resize(Frames.size() - 1);
    TEntry E{N->GetCaption(), HierarchyName(Dimensions, N->HeaderOffset()), {}, {}};
    E.Levels = XmlaName(E.Hierarchy);
    if (!Path.empty()) {
      // Up refers into Path and is valid until the entry is pushed, so both texts are built before
      // that. Extending the parent's texts saves walking the whole path again for each node.
      const TEntry &Up = Path.back();
      E.Parents = Up.Parents + XmlaName(Up.Caption) + u'.';
      E.Levels += u'.' + Up.Levels;
    }
    Path.push_back(std::move(E));
    // An opened node writes no tuple of its own: its descendants do, each with this node as a
    // member. A closed node counts as a leaf even if it has children, which are then not visited.
    if (N->IsExpanded() && N->Children())
      Frames.push_back(TFrame{N->Children(), 0});
    else
      WriteTuple();
  }
}

void TVorantisGridExportToXML::WriteAxes() {
  OpenElement(u"Axes");
  const TGridInfo *G = GridInfo();
  for (int Axis = 0; Axis < 2; ++Axis) {
    QString Attrs;
    Attr(Attrs, QLatin1String("name"), Axis == 0 ? u"Axis0" : u"Axis1");
    OpenElement(u"Axis", Attrs);
    OpenElement(u"Tuples");
    // Both axes are written in any case; without grid information, or without a tree, Tuples stays
    // empty.
    if (G)
      WriteTuples(Axis == 0 ? G->ColumnTree() : G->RowTree(),
                  Axis == 0 ? G->ColumnDimensions() : G->RowDimensions());
    CloseElement(u"Tuples");
    CloseElement(u"Axis");
  }
  CloseElement(u"Axes");
}

void TVorantisGridExportToXML::AnalysisCell() {
  const TExportCellEventArgs &A = CellArgs();
  // Header cells pass through here as well, since the walk covers the whole grid, but they take no
  // number. The ordinal thus counts data cells alone, the column changing fastest: with three data
  // columns the second data row starts at 3.
  if (A.CellKind != gckData)
    return;
  FAttrs.clear();
  // Counted before the value is looked at, so an empty cell keeps its place and the cells after it
  // do not shift.
  Attr(FAttrs, QLatin1String("CellOrdinal"), FCellOrdinal++);
  OpenElement(u"Cell", FAttrs);
  // The number itself; an empty cell has none.
  const bool Nulls = ExportOptions()->FormatNulls();
  // Text, NaN and the infinities get no Value, and an empty cell gets a 0 just when empty cells
  // are to show the format of 0. What the grid displays follows in FmtValue in each case.
  if (!A.IsText && (A.IsEmpty ? Nulls : std::isfinite(A.Value)))
    WriteLine(QLatin1String("<Value xsi:type=\"xsd:double\">") + FloatToXML(A.IsEmpty ? 0 : A.Value) +
              QLatin1String("</Value>"));
  // Written as a line so that an empty text still gives an opening and a closing tag. WriteLine
  // does not escape, so the text is escaped here; the number above and the colour below contain
  // nothing that needs it.
  WriteLine(QLatin1String("<FmtValue>") + XMLEscape(A.Text) + QLatin1String("</FmtValue>"));
  WriteLine(QLatin1String("<BackColor>") + XMLColor(A.Color) + QLatin1String("</BackColor>"));
  CloseElement(u"Cell");
}
