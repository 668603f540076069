#pragma once
// Guesses the type of a column of imported text from all of its values: the narrowest of
// integer, decimal, double, date, time, timestamp and bytes (only "0x" followed by hexadecimal
// digits) that every value fits, else text. Empty values and the NULL text are NULLs and fit
// every type. Values with leading zeros ("007") are text, as are numbers too long for a 64-bit
// integer that are not decimals. Dates are read as yyyy-MM-dd, dd/MM/yyyy, MM/dd/yyyy or a
// format the user gives (Qt's date format letters); when every date fits both day-first and
// month-first the guess says so instead of choosing.
#include <QString>

enum class ImportType { Integer, Decimal, Double, Date, Time, Timestamp, Bytes, Text };

struct GuessOptions {
    bool decimalComma = false;   // "3,5" is three and a half (and "3.5" is then text)
    QString dateFormat;          // the user's date format, tried after the usual ones; empty for none
    QString nullText;            // a value that means NULL besides the empty one (e.g. "\N", "NULL")
};

struct ColumnGuess {
    ImportType type = ImportType::Text;
    QString decidedBy;          // the value that settled the type (empty when the column holds only NULLs)
    QString dateFormat;         // for dates and timestamps: the date part's format
    bool dayMonthAmbiguous = false;   // every date fits both dd/MM/yyyy and MM/dd/yyyy: ask the user
    int integerDigits = 0;      // decimals: most digits before the separator
    int scale = 0;              // decimals: most digits after it
    int longest = 0;            // the longest value, in characters
    qint64 values = 0;
    qint64 nulls = 0;
};

class ColumnTypeGuesser {
public:
    explicit ColumnTypeGuesser(GuessOptions options = {});
    // One value as read; `quoted` tells an empty text written "" from an empty field.
    void add(const QString& text, bool quoted = false);
    [[nodiscard]] ColumnGuess guess() const;

    // Whether one value is NULL under these options: an empty field, or the NULL text.
    [[nodiscard]] bool isNull(const QString& text) const;

private:
    enum Candidate : unsigned {
        Integer = 1u << 0, Decimal = 1u << 1, Double = 1u << 2, Time = 1u << 3, Bytes = 1u << 4,
        DateIso = 1u << 5, DateDmy = 1u << 6, DateMdy = 1u << 7, DateUser = 1u << 8,
        StampIso = 1u << 9, StampDmy = 1u << 10, StampMdy = 1u << 11, StampUser = 1u << 12,
    };
    [[nodiscard]] unsigned fits(const QString& text) const;
    [[nodiscard]] ImportType typeOf(unsigned candidates) const;
    GuessOptions m_options;
    unsigned m_candidates;
    ImportType m_best = ImportType::Text;
    bool m_any = false;
    ColumnGuess m_guess;
};

// A value in the form every database reads: with a date format other than yyyy-MM-dd a date
// (or a timestamp's date part) becomes yyyy-MM-dd; with a decimal comma "3,5" becomes "3.5".
// A value that does not fit is left as it is, for the database to refuse.
[[nodiscard]] QString DatabaseForm(const QString& text, const QString& dateFormat, bool decimalComma);

// The type's name in the interface language ("integer" / "整数", ...).
[[nodiscard]] QString ImportTypeText(ImportType type);
