-- The application's own tables as a company uses them, for the mixed-load benchmark: 20
-- companies of 10 members (the first an administrator), 50 projects each, every other member
-- assigned to 10 of them. Ids are numbered so the load script can name them:
--   user n      bbbbbbbb-0000-4000-8000-<n as 12 hex digits>
--   workspace w cccccccc-0000-4000-8000-<w>, project p dddddddd-0000-4000-8000-<p>,
--   member n    eeeeeeee-0000-4000-8000-<n>
-- Triggers stay off while seeding: the rows are consistent by construction.
create function pg_temp.bench_id(prefix text, n int) returns uuid
language sql immutable as $$ select (prefix || '-0000-4000-8000-' || lpad(to_hex(n), 12, '0'))::uuid $$;

set session_replication_role = replica;

insert into auth.users (id, email, email_confirmed_at)
select pg_temp.bench_id('bbbbbbbb', n), 'bench' || n || '@example.com', now() from generate_series(1, 200) n;

insert into public.profiles (id, email, full_name)
select pg_temp.bench_id('bbbbbbbb', n), 'bench' || n || '@example.com', 'Bench User ' || n from generate_series(1, 200) n;

insert into public.workspaces (id, name, created_by)
select pg_temp.bench_id('cccccccc', w), 'Company ' || w, pg_temp.bench_id('bbbbbbbb', (w - 1) * 10 + 1)
from generate_series(1, 20) w;

insert into public.workspace_members (id, workspace_id, user_id, role, company_role, status, display_name)
select pg_temp.bench_id('eeeeeeee', n), pg_temp.bench_id('cccccccc', (n - 1) / 10 + 1), pg_temp.bench_id('bbbbbbbb', n),
       case when (n - 1) % 10 = 0 then 'owner' else 'member' end,
       case when (n - 1) % 10 = 0 then 'company_admin' else 'user' end, 'active', 'Member ' || n
from generate_series(1, 200) n;

insert into public.projects (id, workspace_id, project_name, job_number, status, contract_value, created_by)
select pg_temp.bench_id('dddddddd', p), pg_temp.bench_id('cccccccc', (p - 1) / 50 + 1), 'Project ' || p, 'J' || p,
       'Active', p * 1000, pg_temp.bench_id('bbbbbbbb', ((p - 1) / 50) * 10 + 1)
from generate_series(1, 1000) p;

insert into public.project_assignments (project_id, workspace_id, member_id, user_id, can_view, can_edit)
select pg_temp.bench_id('dddddddd', (w - 1) * 50 + ((m - 1) * 5 + k) % 50 + 1), pg_temp.bench_id('cccccccc', w),
       pg_temp.bench_id('eeeeeeee', (w - 1) * 10 + m), pg_temp.bench_id('bbbbbbbb', (w - 1) * 10 + m), true, k % 2 = 0
from generate_series(1, 20) w, generate_series(2, 10) m, generate_series(0, 9) k;

set session_replication_role = origin;
analyze;
