-- The sample database: a small trading company.
-- Built into bin/sample.db by the build; the program's first run opens it.
PRAGMA foreign_keys = ON;

CREATE TABLE employees (
  employee_id  INTEGER PRIMARY KEY,
  first_name   VARCHAR(40) NOT NULL,
  last_name    VARCHAR(40) NOT NULL,
  title        VARCHAR(60),
  hired_on     DATE NOT NULL,
  manager_id   INTEGER REFERENCES employees(employee_id)
);

CREATE TABLE categories (
  category_id  INTEGER PRIMARY KEY,
  name         VARCHAR(40) NOT NULL UNIQUE,
  description  TEXT
);

CREATE TABLE products (
  product_id   INTEGER PRIMARY KEY,
  category_id  INTEGER NOT NULL REFERENCES categories(category_id),
  name         VARCHAR(80) NOT NULL,
  unit_price   DECIMAL(10,2) NOT NULL,
  in_stock     INTEGER NOT NULL DEFAULT 0,
  discontinued BIT NOT NULL DEFAULT 0
);

CREATE TABLE customers (
  customer_id  INTEGER PRIMARY KEY,
  company_name VARCHAR(80) NOT NULL,
  contact_name VARCHAR(60),
  city         VARCHAR(40),
  country      VARCHAR(40),
  phone        VARCHAR(24),
  created_on   DATE NOT NULL
);

CREATE TABLE orders (
  order_id     INTEGER PRIMARY KEY,
  customer_id  INTEGER NOT NULL REFERENCES customers(customer_id),
  employee_id  INTEGER REFERENCES employees(employee_id),
  ordered_on   DATE NOT NULL,
  shipped_on   DATE,
  freight      DECIMAL(10,2),
  ship_city    VARCHAR(40)
);

CREATE TABLE order_lines (
  order_id     INTEGER NOT NULL REFERENCES orders(order_id),
  line_no      INTEGER NOT NULL,
  product_id   INTEGER NOT NULL REFERENCES products(product_id),
  quantity     INTEGER NOT NULL,
  unit_price   DECIMAL(10,2) NOT NULL,
  discount     REAL NOT NULL DEFAULT 0,
  PRIMARY KEY (order_id, line_no)
);

CREATE INDEX ix_orders_customer ON orders(customer_id, ordered_on);

INSERT INTO employees VALUES
  (1, 'Ingrid',  'Søndergaard', 'Managing Director',   '2009-03-01', NULL),
  (2, 'Tomás',   'Ibáñez',      'Sales Manager',       '2011-06-15', 1),
  (3, 'Zoë',     'Lefèvre',     'Sales Representative','2014-01-20', 2),
  (4, 'Jürgen',  'Weiß',        'Sales Representative','2016-09-05', 2),
  (5, 'Ayşe',    'Yılmaz',      'Sales Representative','2019-02-11', 2),
  (6, 'Kenji',   'Watanabe',    'Warehouse Manager',   '2012-11-30', 1),
  (7, 'Ólöf',    'Sigurðardóttir','Logistics Clerk',   '2021-04-01', 6),
  (8, 'Chloé',   'Dubois',      NULL,                  '2023-08-14', 6);

INSERT INTO categories VALUES
  (1, 'Beverages',   'Coffee, tea, juices and soft drinks'),
  (2, 'Condiments',  'Sauces, spreads and seasonings'),
  (3, 'Confections', 'Desserts, candies and sweet breads'),
  (4, 'Dairy',       'Cheeses and crème fraîche'),
  (5, 'Grains',      NULL),
  (6, 'Produce',     'Dried fruit and bean curd');

-- Sixty products spread over the categories, with prices that need decimals.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
INSERT INTO products (product_id, category_id, name, unit_price, in_stock, discontinued)
SELECT i,
       1 + (i % 6),
       CASE i % 6
         WHEN 0 THEN 'Café blend no. ' || i
         WHEN 1 THEN 'Sauce piquante ' || i
         WHEN 2 THEN 'Crème brûlée mix ' || i
         WHEN 3 THEN 'Käse Nr. ' || i
         WHEN 4 THEN 'Grain mix ' || i
         ELSE 'Dried fruit ' || i
       END,
       ROUND(2.5 + (i * 37 % 900) / 10.0, 2),
       (i * 13) % 120,
       CASE WHEN i % 17 = 0 THEN 1 ELSE 0 END
FROM n;

-- Five hundred customers; every tenth has no phone, every twenty-third no contact.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
INSERT INTO customers (customer_id, company_name, contact_name, city, country, phone, created_on)
SELECT i,
       CASE i % 5
         WHEN 0 THEN 'Königlich Handels GmbH ' || i
         WHEN 1 THEN 'Société Générale des Vins ' || i
         WHEN 2 THEN 'Northwind Traders ' || i
         WHEN 3 THEN 'Smørrebrød & Co ' || i
         ELSE 'Ñandú Importaciones ' || i
       END,
       CASE WHEN i % 23 = 0 THEN NULL ELSE 'Contact ' || i END,
       CASE i % 7
         WHEN 0 THEN 'München' WHEN 1 THEN 'Paris' WHEN 2 THEN 'London'
         WHEN 3 THEN 'København' WHEN 4 THEN 'São Paulo' WHEN 5 THEN 'Kraków'
         ELSE 'Zürich'
       END,
       CASE i % 7
         WHEN 0 THEN 'Germany' WHEN 1 THEN 'France' WHEN 2 THEN 'UK'
         WHEN 3 THEN 'Denmark' WHEN 4 THEN 'Brazil' WHEN 5 THEN 'Poland'
         ELSE 'Switzerland'
       END,
       CASE WHEN i % 10 = 0 THEN NULL ELSE '+44 20 ' || printf('%04d', i * 7 % 10000) END,
       date('2015-01-01', '+' || (i * 5) || ' days')
FROM n;

-- Two thousand orders; the latest ones are not shipped yet.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
INSERT INTO orders (order_id, customer_id, employee_id, ordered_on, shipped_on, freight, ship_city)
SELECT i,
       1 + (i * 7919 % 500),
       CASE WHEN i % 50 = 0 THEN NULL ELSE 2 + (i % 4) END,
       date('2020-01-01', '+' || (i * 17 / 10) || ' days'),
       CASE WHEN i > 1950 THEN NULL ELSE date('2020-01-01', '+' || (i * 17 / 10 + 3 + i % 5) || ' days') END,
       ROUND((i * 131 % 20000) / 100.0, 2),
       NULL
FROM n;
UPDATE orders SET ship_city = (SELECT city FROM customers c WHERE c.customer_id = orders.customer_id);

-- One to four lines per order.
WITH RECURSIVE l(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM l WHERE k < 4)
INSERT INTO order_lines (order_id, line_no, product_id, quantity, unit_price, discount)
SELECT o.order_id, l.k,
       1 + ((o.order_id * 31 + l.k * 7) % 60),
       1 + ((o.order_id + l.k * 3) % 40),
       p.unit_price,
       CASE WHEN (o.order_id + l.k) % 9 = 0 THEN 0.05 ELSE 0 END
FROM orders o
JOIN l ON l.k <= 1 + (o.order_id % 4)
JOIN products p ON p.product_id = 1 + ((o.order_id * 31 + l.k * 7) % 60);

CREATE VIEW order_totals AS
SELECT o.order_id, c.company_name, o.ordered_on,
       ROUND(SUM(ol.quantity * ol.unit_price * (1 - ol.discount)), 2) AS total
FROM orders o
JOIN customers c ON c.customer_id = o.customer_id
JOIN order_lines ol ON ol.order_id = o.order_id
GROUP BY o.order_id, c.company_name, o.ordered_on;
