-- The platform company's own bookkeeping records: expenses and supplier credits with their private
-- receipts, and reserve pots. Only platform administrators read or write them; nothing is deleted
-- (an expense is archived instead). Each app write is a single-row upsert or update, so no
-- procedure is needed.

create table public.platform_accounting_expenses (
  id uuid primary key,
  entry_kind text not null default 'expense' check (entry_kind in ('expense', 'supplier_credit')),
  supplier text not null check (btrim(supplier) <> ''),
  invoice_reference text not null default '',
  description text not null default '',
  category text not null default 'Other',
  invoice_date date not null,
  due_date date,
  is_paid boolean not null default false,
  paid_date date,
  net_pence bigint not null default 0 check (net_pence >= 0),
  vat_pence bigint not null default 0 check (vat_pence >= 0),
  recoverable_vat_pence bigint check (recoverable_vat_pence is null
                                      or recoverable_vat_pence between 0 and vat_pence),
  original_currency text not null default 'GBP' check (original_currency ~ '^[A-Z]{3}$'),
  original_gross_amount numeric,
  payment_reference text not null default '',
  notes text not null default '',
  is_qa boolean not null default false,
  receipt_path text,
  receipt_filename text,
  archived_at timestamptz,
  gross_pence bigint generated always as (net_pence + vat_pence) stored,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  check (paid_date is null or is_paid)
);
create index platform_accounting_expenses_live_idx on public.platform_accounting_expenses (invoice_date desc)
  where archived_at is null;

create table public.platform_accounting_reserve_pots (
  id uuid primary key,
  pot_key text not null unique check (
    pot_key in ('vat', 'corporation_tax', 'payroll', 'operating', 'renewals', 'refunds', 'dividend_tax')
    or pot_key ~ '^custom_[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'),
  label text not null check (btrim(label) <> ''),
  scope text not null default 'company' check (scope in ('company', 'personal')),
  target_pence bigint check (target_pence is null or target_pence >= 0),
  recorded_balance_pence bigint check (recorded_balance_pence is null or recorded_balance_pence >= 0),
  basis_note text not null default '',
  accountant_reviewed_date date,
  is_qa boolean not null default false,
  archived_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create or replace function app_private.touch_platform_accounting_row() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.updated_at := now();
  return new;
end;
$$;
revoke all on function app_private.touch_platform_accounting_row() from public, anon, authenticated;

create trigger platform_accounting_expenses_touch before update on public.platform_accounting_expenses
  for each row execute function app_private.touch_platform_accounting_row();
create trigger platform_accounting_reserve_pots_touch before update on public.platform_accounting_reserve_pots
  for each row execute function app_private.touch_platform_accounting_row();

alter table public.platform_accounting_expenses enable row level security;
alter table public.platform_accounting_reserve_pots enable row level security;
revoke all on public.platform_accounting_expenses from anon, authenticated;
revoke all on public.platform_accounting_reserve_pots from anon, authenticated;
grant select, insert, update on public.platform_accounting_expenses to authenticated;
grant select, insert, update on public.platform_accounting_reserve_pots to authenticated;

create policy platform_accounting_expenses_admin_select on public.platform_accounting_expenses
  for select to authenticated using ((select public.is_platform_admin()));
create policy platform_accounting_expenses_admin_insert on public.platform_accounting_expenses
  for insert to authenticated with check ((select public.is_platform_admin()));
create policy platform_accounting_expenses_admin_update on public.platform_accounting_expenses
  for update to authenticated using ((select public.is_platform_admin()))
  with check ((select public.is_platform_admin()));
create policy platform_accounting_reserve_pots_admin_select on public.platform_accounting_reserve_pots
  for select to authenticated using ((select public.is_platform_admin()));
create policy platform_accounting_reserve_pots_admin_insert on public.platform_accounting_reserve_pots
  for insert to authenticated with check ((select public.is_platform_admin()));
create policy platform_accounting_reserve_pots_admin_update on public.platform_accounting_reserve_pots
  for update to authenticated using ((select public.is_platform_admin()))
  with check ((select public.is_platform_admin()));

insert into storage.buckets (id, name, public, file_size_limit, allowed_mime_types)
values ('platform-accounting-receipts', 'platform-accounting-receipts', false, 20971520,
        array['application/pdf', 'image/png', 'image/jpeg', 'image/webp'])
on conflict (id) do nothing;

-- A receipt lives at "<expense id>/<uuid>.<ext>" under an expense that exists.
create or replace function app_private.platform_receipt_object_allowed(p_name text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce(
    public.is_platform_admin()
    and p_name ~ '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\.(pdf|png|jpg|jpeg|webp)$'
    and exists (select 1 from public.platform_accounting_expenses e
                where e.id = split_part(p_name, '/', 1)::uuid), false)
$$;
revoke all on function app_private.platform_receipt_object_allowed(text) from public, anon;
grant execute on function app_private.platform_receipt_object_allowed(text) to authenticated, service_role;

-- Receipts are added, never replaced or removed, and read back only by platform administrators.
create policy platform_accounting_receipts_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'platform-accounting-receipts' and app_private.platform_receipt_object_allowed(name));
create policy platform_accounting_receipts_select on storage.objects for select to authenticated
  using (bucket_id = 'platform-accounting-receipts' and (select public.is_platform_admin()));
