\set from random(1, 9900)
select * from public.bench_items where id >= :from order by id limit 100;
