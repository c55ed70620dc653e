#pragma once
// The demo's stored statement (tools/demo/sprzedaz.sqb): the order lines of the demo
// sales database with view dimensions that give the demo's cube: customers under their
// region, country and city down the rows, years across, products (under their category)
// and months on the page, amount and quantity summed. The checked-in file is what
// FillDemoStatement and the statement writer make.

class TSQB;

// Its identity, fixed so that writing it again gives the same file.
extern const char *const DemoStatementInternalId;

void FillDemoStatement(TSQB &Statement);
