\set id random(1, 10000)
select * from public.bench_items where id = :id;
