/*
 * Turns records of Stella's list and per-ROM files into one form of entry, and that entry back
 * into a record or a file's text. Values from either source go through Set, which finds the key in
 * either spelling and normalizes the value. A new entry starts with the defaults, so a key that is
 * not given keeps its own. On the way out, both the record and the text are built from
 * Written_Pairs, which leaves out values equal to their defaults. The pairs and the record are
 * views, so the entry must outlive them unchanged.
 */
#include "stellaentry.h"

#include <algorithm>
#include <cstddef>

#include "dostext.h"

std::optional<Entry_Key> Entry_Key_Of(std::string_view Key) {
  for (size_t Index = 0; Index < Entry_Key_Count; ++Index) {
    // Without the check for an empty Older, an empty Key would match the first key that has no
    // older spelling, Console.SwapPorts.
    if (Entry_Keys[Index].Key == Key ||
        (!Entry_Keys[Index].Older.empty() && Entry_Keys[Index].Older == Key)) {
      return static_cast<Entry_Key>(Index);
    }
  }
  return std::nullopt;
}

Stella_Entry::Stella_Entry() {
  for (size_t Index = 0; Index < Entry_Key_Count; ++Index) {
    Values[Index] = Entry_Keys[Index].Default;
  }
}

void Stella_Entry::Set(Entry_Key Key, std::string_view Value) {
  std::string& Held = Values[static_cast<size_t>(Key)];
  if (!Facts_Of(Key).Upper_Cased) {
    Held = Value;
    return;
  }
  Held = Upper_Cased(Value);
  // Compared after upper-casing, so "auto-detect" becomes AUTO too; for a key whose default is
  // AUTO, Written_Pairs then leaves it out.
  if (Held == "AUTO-DETECT") {
    Held = "AUTO";
  }
}

void Stella_Entry::Set(std::string_view Key, std::string_view Value) {
  if (std::optional<Entry_Key> Known = Entry_Key_Of(Key)) {
    Set(*Known, Value);
    return;
  }
  for (auto& [Its_Key, Its_Value] : Others) {
    if (Its_Key == Key) {
      Its_Value = Value;
      return;
    }
  }
  Others.emplace_back(Key, Value);
}

Stella_Entry Entry_Of(const Stella_Record& Record) {
  Stella_Entry Entry;
  for (size_t Index = 0; Index < Stella_Key_Count; ++Index) {
    // The reader leaves the keys a record does not give empty.
    if (!Record.Read[Index].empty()) {
      // Skipping empty values keeps the default: a record without a Cart.Type leaves it at AUTO.
      Entry.Set(Stella_Key_Texts[Index], Record.Read[Index]);
    }
  }
  for (const auto& [Key, Value] : Record.Others) {
    Entry.Set(Key, Value);
  }
  return Entry;
}

std::vector<std::pair<std::string_view, std::string_view>> Written_Pairs(
    const Stella_Entry& Entry) {
  std::vector<std::pair<std::string_view, std::string_view>> Pairs;
  for (size_t Index = 0; Index < Entry_Key_Count; ++Index) {
    if (Entry.Values[Index] != Entry_Keys[Index].Default) {
      Pairs.emplace_back(Entry_Keys[Index].Key, Entry.Values[Index]);
    }
  }
  for (const auto& [Key, Value] : Entry.Others) {
    Pairs.emplace_back(Key, Value);
  }
  // A text's bytes compare as unsigned, as byte order wants; no key is there
  // twice.
  std::sort(Pairs.begin(), Pairs.end());
  return Pairs;
}

Stella_Record Record_Of(const Stella_Entry& Entry) {
  Stella_Record Record;
  for (const auto& [Key, Value] : Written_Pairs(Entry)) {
    Record.Set(Key, Value);
  }
  return Record;
}

bool Is_Entry_Of(const Stella_Entry& Entry, std::string_view Md5) {
  return Equal_Ignoring_Case(Entry.Value(Entry_Key::Cart_Md5), Md5);
}

namespace {

// Appends Text in double quotes, a backslash or a quote in it after a backslash.
void Append_String(std::string& Text, std::string_view String) {
  Text += '"';
  for (char Letter : String) {
    if (Letter == '\\' || Letter == '"') {
      Text += '\\';
    }
    Text += Letter;
  }
  Text += '"';
}

}  // namespace

std::string Entry_Text(const Stella_Entry& Entry) {
  std::string Text;
  for (const auto& [Key, Value] : Written_Pairs(Entry)) {
    Append_String(Text, Key);
    Text += ' ';
    Append_String(Text, Value);
    Text += '\n';
  }
  // The empty key at which Read_Per_Rom_File stops taking pairs. An entry of nothing but defaults
  // is this ending alone, which reads back as No_Pairs.
  Text += "\"\"\n\n";
  return Text;
}

Per_Rom_Reading Read_Per_Rom_File(std::string_view Bytes) {
  Per_Rom_Reading Reading;
  auto Lines_Before = [Bytes](size_t At) {
    return static_cast<unsigned long>(
        1 +
        std::count(Bytes.begin(), Bytes.begin() + static_cast<ptrdiff_t>(At), '\n'));
  };
  // Looked for in the whole file first, so a NUL after the record's end is a problem as well.
  const size_t Nul = Bytes.find('\0');
  if (Nul != std::string_view::npos) {
    Reading.What = Per_Rom_Reading::Nul_Byte;
    Reading.Line = Lines_Before(Nul);
    return Reading;
  }
  size_t Pairs = 0;
  bool Ended = false;  // by the record's empty key: Stella reads no further
  // Holds a key that waits for its value. While it is set, an empty string is that value; while it
  // is not, an empty string ends the record. So "Cart.Name" "" is a pair, and a "" after it is the
  // end.
  std::optional<std::string> Key;
  std::string String;
  for (size_t Quote = Bytes.find('"'); Quote != std::string_view::npos;
       Quote = Bytes.find('"', Quote)) {
    const size_t Start = Quote;
    String.clear();
    bool Closed = false;
    ++Quote;
    while (Quote < Bytes.size() && !Closed) {
      char Letter = Bytes[Quote++];
      if (Letter == '"') {
        Closed = true;
      } else if (Letter == '\n') {
        // The string stays unclosed, which ends the reading below as a problem at its opening
        // quote's line.
        break;
      } else if (Letter != '\r') {
        // A backslash stands for the byte right after it, where that is a quote
        // or a backslash; else for itself.
        if (Letter == '\\' && Quote < Bytes.size() &&
            (Bytes[Quote] == '"' || Bytes[Quote] == '\\')) {
          // Taking the escaped byte here keeps it from being seen as the closing quote: the bytes
          // "a\"b" give a"b.
          Letter = Bytes[Quote++];
        }
        String += Letter;
      }
    }
    if (!Closed) {
      Reading.What = Per_Rom_Reading::Unclosed_String;
      Reading.Line = Lines_Before(Start);
      return Reading;
    }
    if (Ended) {
      continue;  // still held to having its strings closed
    }
    if (Key) {
      Reading.Entry.Set(*Key, String);
      ++Pairs;
      Key.reset();
    } else if (String.empty()) {
      Ended = true;
    } else {
      Key = String;
    }
  }
  // A key left without a value does not count, but a pair that gives a default value does.
  if (Pairs == 0) {
    Reading.What = Per_Rom_Reading::No_Pairs;
  }
  return Reading;
}

std::string Per_Rom_Problem_Words(Per_Rom_Reading::Result What, unsigned long Line) {
  switch (What) {
    case Per_Rom_Reading::Record:
      break;
    case Per_Rom_Reading::No_Pairs:
      return "holds no quoted pair of a key and its value";
    case Per_Rom_Reading::Nul_Byte:
      return "holds a NUL byte on line " + std::to_string(Line);
    case Per_Rom_Reading::Unclosed_String:
      return "has a string on line " + std::to_string(Line) +
             " whose line ends before its closing quote";
  }
  return {};
}
