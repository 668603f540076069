#!/usr/bin/env bash
# A small sample SQLite database to try the workbench on. Prints its path.
set -euo pipefail
db=${1:-build/sample/shop.db}
mkdir -p "$(dirname "$db")"
if [ ! -s "$db" ]; then
  sqlite3 "$db" <<'SQL'
create table customers (id integer primary key, name text not null, city text, joined date);
create table products (id integer primary key, title text not null, price numeric(10,2), stock integer);
create table orders (id integer primary key, customer_id integer references customers(id),
                     product_id integer references products(id), quantity integer, ordered_at timestamp,
                     note text);
insert into customers values (1, 'Ada Lovelace', 'London', '2024-01-05'), (2, '王小明', '上海', '2024-02-11'),
  (3, 'Grace Hopper', 'New York', '2024-03-20'), (4, 'O''Brien', 'Dublin', null), (5, '李华', '北京', '2024-05-01');
insert into products values (1, 'Keyboard', 49.90, 120), (2, 'Monitor 27"', 259.00, 35), (3, '机械键盘', 399.00, 12),
  (4, 'USB cable', 4.50, 800);
insert into orders values (1, 1, 2, 1, '2024-06-01 10:15:00', null), (2, 2, 3, 2, '2024-06-02 09:00:00', '加急'),
  (3, 3, 1, 5, '2024-06-03 14:30:00', 'gift wrap'), (4, 4, 4, 10, '2024-06-04 08:45:00', ''),
  (5, 5, 3, 1, '2024-06-05 17:20:00', null);
create view order_lines as
  select o.id, c.name as customer, p.title as product, o.quantity, p.price * o.quantity as amount
  from orders o join customers c on c.id = o.customer_id join products p on p.id = o.product_id;
SQL
fi
realpath "$db"
