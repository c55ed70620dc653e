#pragma once
// The hook through which an object streams values that are not published
// properties (computed lists, binary blobs) in its object text.
//
// An object's DefineProperties(Filer) calls DefineProperty / DefineBinaryProperty
// once per such value: the object-text writer calls WriteData for each definition
// whose HasData is true; WriteData writes exactly one value (a list counts as one).
// The reader calls ReadData when it meets the name (a published property of the
// same name wins). Names ignore ASCII case.
//
// Reading never half-applies a text: ReadData reads its whole value and checks it,
// changing nothing, and returns the step that sets it; the reader runs the steps
// in text order once every value of the text was read. A binary value's ReadData
// runs in that second pass, with the bytes ready in a stream.

#include "platform/rtl/Exception.h"

#include <QString>
#include <functional>

// Errors of the object-text writer and reader: EParserError for text that is no
// object text (naming the line), EClassNotFound for a class the reader cannot make,
// EFilerError for a value that does not fit its property (naming the property).
KELMO_EXCEPTION(EFilerError, Exception)
KELMO_EXCEPTION(EParserError, EFilerError)
KELMO_EXCEPTION(EClassNotFound, EFilerError)

class TStream;
// Defined by the object-text reader and writer.
class TReader;
class TWriter;

// The step that sets what a ReadData read.
using TReaderCommit = std::function<void()>;
using TReaderProc = std::function<TReaderCommit(TReader &Reader)>;
using TWriterProc = std::function<void(TWriter &Writer)>;
using TStreamProc = std::function<void(TStream &Stream)>;

class TFiler {
public:
  virtual ~TFiler();

  virtual void DefineProperty(const QString &Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) = 0;
  virtual void DefineBinaryProperty(const QString &Name, TStreamProc ReadData, TStreamProc WriteData,
                                    bool HasData) = 0;
};
