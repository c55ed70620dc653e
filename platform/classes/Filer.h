#pragma once
// The hook through which an object streams values that are not published
// properties (computed lists, binary blobs) in its object text.
//
// An object's DefineProperties(Filer) calls DefineProperty / DefineBinaryProperty
// once per such value: the object-text writer calls WriteData for each definition
// whose HasData is true; the reader calls ReadData when it meets the name. Names
// share the namespace of the published properties of the class.

#include <QString>
#include <functional>

class TStream;
// Defined by the object-text reader and writer.
class TReader;
class TWriter;

using TReaderProc = std::function<void(TReader &Reader)>;
using TWriterProc = std::function<void(TWriter &Writer)>;
using TStreamProc = std::function<void(TStream &Stream)>;

class TFiler {
public:
  virtual ~TFiler();

  virtual void DefineProperty(const QString &Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) = 0;
  virtual void DefineBinaryProperty(const QString &Name, TStreamProc ReadData, TStreamProc WriteData,
                                    bool HasData) = 0;
};
