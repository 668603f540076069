#pragma once
// Reads a whole result set into columnar storage. Column-wise bound block fetch where the
// driver allows it and no value could be cut; otherwise one bound row at a time (into row-wise
// staged blocks where the driver takes a bind offset). A value longer than its bound buffer is
// read again, whole, with SQLGetData.
#include "dataset/ColumnValues.h"
#include "dataset/FieldInfo.h"
#include "db/DatabaseKind.h"

#include <sql.h>
#include <QString>
#include <functional>
#include <vector>


struct FetchOptions {
    bool narrowText = false;      // texts as SQL_C_CHAR (drivers that hand out UTF-8 as stored)
    bool blockGetData = false;    // the driver re-reads a cell within a rowset (SQL_GD_BLOCK) correctly
    bool realAsFloat = false;     // REAL read as SQL_C_FLOAT (drivers that leave a REAL read as double unwritten)
    bool datesAsText = false;     // dates and timestamps read as text (values past the ODBC structures' range)
    bool rowOffsets = false;      // read a row at a time, the driver places each row where a row-wise bind offset says
    bool numbersAsText = false;   // read a row at a time, numbers are read as the driver's text and converted here
    bool unsignedAsText = true;   // an unsigned 64-bit column is kept as its exact text (it may pass a signed one)
};

// How results of a connection are read, from what its driver is known to do:
//  - MariaDB's driver claims SQL_GD_BLOCK, but a long value re-read after SQLSetPos inside a
//    block comes back as another row's value or empty: its results with long columns are read
//    a row at a time;
//  - the SQLite3 and MariaDB drivers take row-wise binding with a bind offset, so their rows
//    read one at a time still land in whole blocks;
//  - the SQLite3 driver holds every value as text and converts numbers with the C library's
//    locale-aware functions: converting its text here costs less;
//  - MDBTools leaves a REAL bound as a double unwritten; every other driver reads REAL as a
//    double (MariaDB's conversion to SQL_C_FLOAT loses values after the first row of a block).
// (psqlODBC mangles dates beyond its structures itself, in every C type it offers: "infinity"
// becomes 0000-00-00, a BC date loses its era, year 10000 becomes 1000-00-00. datesAsText is
// for drivers that hand over the server's own text.)
[[nodiscard]] FetchOptions FetchOptionsFor(SQLHDBC connection, DatabaseKind kind);

struct FetchedResult {
    std::vector<FieldInfo> fields;
    std::vector<ColumnValues> columns;
    std::int64_t rows = 0;
};

// The fields of the current result set of `statement` (none when it has no result set).
[[nodiscard]] std::vector<FieldInfo> DescribeResult(SQLHSTMT statement, const FetchOptions& options);

// Fetches every row of the current result set. Throws DatabaseError; nothing partial is returned.
[[nodiscard]] FetchedResult FetchResult(SQLHSTMT statement, std::vector<FieldInfo> fields,
                                        const FetchOptions& options);

// A fetch that hands its rows over as it goes: after every fetch call that completed blocks,
// `blocksReady` is called with the result, whose columns then hold those sealed blocks (and the
// rows of the block being filled); it takes them with ColumnValues::takeSealedBlocks. The last,
// short block is handed over at the end. `stopRequested` is asked before every fetch call; when
// it says yes, the fetch ends there with what it has handed over. Returns false when stopped.
struct FetchProgress {
    std::function<bool()> stopRequested;
    std::function<void(FetchedResult&)> blocksReady;
};
bool FetchResultProgressively(SQLHSTMT statement, FetchedResult& result, const FetchOptions& options,
                              const FetchProgress& progress);
