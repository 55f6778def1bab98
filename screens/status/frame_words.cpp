/*
 * Turns a parsed Modbus frame, or the MBAP header of a Modbus TCP frame, into one line of text for
 * display. DescribeFrame hands the parsed fields to Describe, which picks the sentence by how the
 * frame's length came out. Only a frame of the right length goes on to Fields, which words its
 * contents by function code and calls the helpers for address and values. DescribeMbap works on
 * the raw header bytes instead. Nothing here keeps state, so calls may come in any order.
 */
#include "screens/status/frame_words.h"

#include <QCoreApplication>
#include <QStringList>

#include "link/rtu/modbus.h"
#include "screens/captions.h"

namespace k9t {
namespace {

// A class of static functions only: it gives tr() the context "k9t::FrameWords", which
// DescribeMbap names by hand to find its words in the same place.
class FrameWords {
  Q_DECLARE_TR_FUNCTIONS(k9t::FrameWords)

 public:
  static QString Function(int function) {
    switch (function) {
      case modbus::kReadHoldingRegisters:
        return tr("读寄存器(03)");
      case modbus::kWriteSingleCoil:
        return tr("写线圈(05)");
      case modbus::kWriteSingleRegister:
        return tr("写寄存器(06)");
      case modbus::kWriteMultipleRegisters:
        return tr("写多个寄存器(16)");
      default:
        // A code without words of its own is shown as two upper-case hex digits: 43 gives "2B".
        // The numbers in the named cases above are decimal.
        return tr("功能码 %1").arg(QString::number(function, 16).rightJustified(2, u'0').toUpper());
    }
  }

  // A register or coil by the number its captions use, and its short name.
  static QString Address(const FrameFields& f) {
    // Coil numbers are padded to five digits, so coil 12 reads "00012"; register numbers stay as
    // they are.
    const QString number =
        f.coil ? QString::number(f.number).rightJustified(5, u'0') : QString::number(f.number);
    const QString caption = f.coil ? CoilShortName(f.number) : RegisterShortName(f.number);
    return caption.isEmpty() ? tr("地址 %1").arg(number) : tr("地址 %1 %2").arg(number, caption);
  }

  static QString Crc(const FrameFields& f) {
    if (f.crcOk) return tr("CRC 正确");
    const auto hex = [](int byte) {
      return QString::number(byte, 16).rightJustified(2, u'0').toUpper();
    };
    // Both checksums are written low byte first, the order in which Modbus RTU sends them, so they
    // can be compared with the raw bytes.
    return tr("CRC 错误（收到 %1，应为 %2）")
        .arg(hex(f.crcLo) + hex(f.crcHi), hex(f.wantLo) + hex(f.wantHi));
  }

  static QString Values(const FrameFields& f) {
    QStringList words;
    for (int v : f.values) words << QString::number(v);
    return tr("值 %1").arg(words.join(QStringLiteral(", ")));
  }

  static QString Fields(const FrameFields& f) {
    // An exception reply carries a code in place of the function's usual data, so it is worded
    // before the switch looks for an address or values.
    if (f.exception) {
      const QString meaning = modbus::ExceptionMeaning(f.exceptionCode);
      return tr("异常应答，%1，异常码 %2 %3")
          .arg(Function(f.function))
          .arg(QString::number(f.exceptionCode, 16).rightJustified(2, u'0').toUpper())
          .arg(meaning.isEmpty() ? tr("未知异常") : meaning);
    }
    const QString name = Function(f.function);
    switch (f.function) {
      case modbus::kReadHoldingRegisters:
        // A quantity of 0 or more marks the request. A read's reply carries no address or
        // quantity, only data, so it is told by its register count and values.
        if (f.quantity >= 0) return tr("%1，%2，数量 %3").arg(name, Address(f)).arg(f.quantity);
        return tr("%1应答，%2 个寄存器，%3").arg(name).arg(f.values.size()).arg(Values(f));
      case modbus::kWriteSingleCoil: {
        // Modbus allows just these two values for a single coil; anything else is still printed in
        // hex, marked as invalid.
        const QString meaning = f.value == 0xFF00   ? tr("接通")
                                : f.value == 0x0000 ? tr("断开")
                                                    : tr("无效值");
        return tr("%1，%2，值 %3（%4）")
            .arg(name, Address(f))
            .arg(QString::number(f.value, 16).rightJustified(4, u'0').toUpper())
            .arg(meaning);
      }
      case modbus::kWriteSingleRegister:
        return tr("%1，%2，值 %3").arg(name, Address(f)).arg(f.value);
      case modbus::kWriteMultipleRegisters: {
        const QString text = tr("%1，%2，数量 %3").arg(name, Address(f)).arg(f.quantity);
        // The request carries the values, while its reply repeats only the address and quantity.
        return f.hasValues ? tr("%1，%2").arg(text, Values(f)) : text;
      }
      default:
        return name;
    }
  }

  // The two length mismatches give the expected and the actual size and leave out contents and
  // CRC, since with a wrong length the bytes taken for them may be others.
  static QString Describe(const FrameFields& f) {
    using Shape = FrameFields::Shape;
    switch (f.shape) {
      case Shape::TooShort:
        return tr("不足一帧（%1 字节）").arg(f.size);
      case Shape::UnknownFunction:
        return tr("从站 %1，%2，%3").arg(f.slave).arg(Function(f.function), Crc(f));
      case Shape::CutShort:
        return tr("从站 %1，%2，长度不足（应为 %3 字节，只有 %4 字节）")
            .arg(f.slave)
            .arg(Function(f.function))
            .arg(f.expected)
            .arg(f.size);
      case Shape::TooLong:
        return tr("从站 %1，%2，长度不符（应为 %3 字节，实为 %4 字节）")
            .arg(f.slave)
            .arg(Function(f.function))
            .arg(f.expected)
            .arg(f.size);
      case Shape::Whole:
        return tr("从站 %1，%2，%3").arg(f.slave).arg(Fields(f), Crc(f));
    }
    return {};
  }
};

}  // namespace

QString DescribeFrame(const FrameFields& fields) {
  return FrameWords::Describe(fields);
}

QString DescribeMbap(QByteArrayView header) {
  if (header.isEmpty()) return {};
  // An MBAP header is seven bytes: three 16-bit words and the unit identifier. The reads below
  // rely on this check.
  if (header.size() < 7)
    return QCoreApplication::translate("k9t::FrameWords", "MBAP 头不完整（%1 字节）")
        .arg(header.size());
  const auto word = [&](int at) {
    // High byte first. The casts keep a byte of 0x80 or more from being sign-extended where char
    // is signed: 01 80 gives 384.
    return static_cast<quint8>(header[at]) << 8 | static_cast<quint8>(header[at + 1]);
  };
  // For example, 00 01 00 00 00 06 11 reads as transaction 1, protocol 0, length 6, unit 17.
  QString words =
      QCoreApplication::translate("k9t::FrameWords", "MBAP 事务 %1 协议 %2 长度 %3 单元 %4")
          .arg(word(0))
          .arg(word(2))
          .arg(word(4))
          .arg(static_cast<quint8>(header[6]));
  if (word(2) != 0) words += QCoreApplication::translate("k9t::FrameWords", "（协议标识应为 0）");
  return words;
}

}  // namespace k9t
