#pragma once
// Prints a grid's rows: the column titles at the top of every page, then the records, with
// the grid's column widths (scaled down to the page width when wider), and a page number.
class QPrinter;
class QTableView;

void PrintGrid(QPrinter* printer, const QTableView* grid);
